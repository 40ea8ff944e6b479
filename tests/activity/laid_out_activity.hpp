#pragma once

// Lays out Live Activity presentations as the hosts place them and in the scheme they draw them in
// (platform/host's placement), with the real text measurer, and finds nodes in the result.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "activity/attendance_live_activity_widget.hpp"
#include "activity/toval_attendance_attributes.hpp"
#include "platform/foundation/date.hpp"
#include "platform/foundation/geometry.hpp"
#include "platform/foundation/keyed_record.hpp"
#include "platform/host/placement.hpp"
#include "platform/layout/layout.hpp"
#include "platform/text/pango/pango_text_measurer.hpp"
#include "platform/ui/resolved_view.hpp"
#include "platform/widgetkit/widget_configuration.hpp"

namespace toval::testing {

struct LaidOut {
  ui::ResolvedView resolved;
  layout::LaidOutNode root;
  foundation::Rect bounds;
};

// The device's environment.
inline ui::EnvironmentValues environment(
    foundation::Date now, ui::LayoutDirection direction = ui::LayoutDirection::leftToRight,
    ui::ColorScheme scheme = ui::ColorScheme::light) {
  ui::EnvironmentValues values;
  values.now = now;
  values.layoutDirection = direction;
  values.colorScheme = scheme;
  return values;
}

// The environment a presentation's views are drawn in on a device with `device`'s: the island's
// in the dark appearance.
inline ui::EnvironmentValues drawnEnvironment(host::ActivityPresentation presentation,
                                              const ui::EnvironmentValues& device) {
  ui::EnvironmentValues drawn = device;
  drawn.colorScheme = host::activityColorScheme(presentation, device.colorScheme);
  return drawn;
}

inline LaidOut layOutIn(const ui::View& view, const ui::EnvironmentValues& environment,
                        foundation::Rect bounds) {
  ui::ResolvedView resolved = ui::resolve(view, environment);
  layout::LaidOutNode root =
      layout::layOut(resolved.root, bounds, text::PangoTextMeasurer::shared());
  return {std::move(resolved), std::move(root), bounds};
}

// The view a presentation shows in one of its regions, if it has one there.
inline std::optional<ui::View> regionView(const widgetkit::ActivityPresentations& presentations,
                                          host::ActivityPresentation presentation,
                                          host::ActivityRegion region) {
  using host::ActivityPresentation;
  using host::ActivityRegion;
  const auto expanded = [](const std::optional<widgetkit::DynamicIslandExpandedRegionView>& view) {
    return view ? std::optional<ui::View>(view->content) : std::nullopt;
  };
  if (presentation == ActivityPresentation::expanded) {
    switch (region) {
      case ActivityRegion::leading:
        return expanded(presentations.expandedLeading);
      case ActivityRegion::trailing:
        return expanded(presentations.expandedTrailing);
      case ActivityRegion::center:
        return expanded(presentations.expandedCenter);
      case ActivityRegion::bottom:
        return expanded(presentations.expandedBottom);
      case ActivityRegion::content:
        return std::nullopt;
    }
  }
  if (region != ActivityRegion::content) return std::nullopt;
  switch (presentation) {
    case ActivityPresentation::lockScreen:
      return presentations.lockScreen;
    case ActivityPresentation::compactLeading:
      return presentations.compactLeading;
    case ActivityPresentation::compactTrailing:
      return presentations.compactTrailing;
    case ActivityPresentation::minimal:
      return presentations.minimal;
    case ActivityPresentation::expanded:
      break;
  }
  return std::nullopt;
}

// One region of a presentation laid out in the frame the host places it in on the default device
// (iphone-15-pro), in the scheme the host draws it in on a device with `device`'s environment,
// every region measured with the real text measurer as the host measures it.
inline LaidOut layOutRegion(const widgetkit::ActivityPresentations& presentations,
                            host::ActivityPresentation presentation, host::ActivityRegion region,
                            const ui::EnvironmentValues& device) {
  const ui::EnvironmentValues environment = drawnEnvironment(presentation, device);
  const auto placement = host::placeActivity(
      host::defaultDevice(), presentation, environment.layoutDirection,
      [&](host::ActivityRegion which, double width) -> std::optional<foundation::Size> {
        const auto view = regionView(presentations, presentation, which);
        if (!view) return std::nullopt;
        return layout::sizeThatFits(ui::resolve(*view, environment).root, width, std::nullopt,
                                    text::PangoTextMeasurer::shared());
      });
  const auto view = regionView(presentations, presentation, region);
  const host::PlacedRegion* placed = placement ? placement->region(region) : nullptr;
  if (!view || placed == nullptr) {
    ADD_FAILURE() << host::nameOf(presentation) << " places no view in that region";
    return {};
  }
  return layOutIn(*view, environment, placed->frame);
}

inline LaidOut layOutLockScreen(const widgetkit::ActivityPresentations& presentations,
                                const ui::EnvironmentValues& environment) {
  return layOutRegion(presentations, host::ActivityPresentation::lockScreen,
                      host::ActivityRegion::content, environment);
}

inline LaidOut layOutExpanded(const widgetkit::ActivityPresentations& presentations,
                              host::ActivityRegion region,
                              const ui::EnvironmentValues& environment) {
  return layOutRegion(presentations, host::ActivityPresentation::expanded, region, environment);
}

// A compact side or the minimal island.
inline LaidOut layOutIsland(const widgetkit::ActivityPresentations& presentations,
                            host::ActivityPresentation presentation,
                            const ui::EnvironmentValues& environment) {
  return layOutRegion(presentations, presentation, host::ActivityRegion::content, environment);
}

// Every presentation of the attendance activity for a check-in, through the host's path: the
// state record as the host app writes it, decoded by the widget's erased configuration.
inline widgetkit::ActivityPresentations presentationsAt(foundation::Date checkIn) {
  foundation::KeyedEncodingContainer writer = foundation::JSONEncoder().container();
  TovalAttendanceAttributes::ContentState{checkIn}.encode(writer);
  const widgetkit::ActivityWidgetDescription description = AttendanceLiveActivityWidget{}.body();
  return description.presentations(writer.json());
}

inline void collect(const layout::LaidOutNode& node,
                    const std::function<bool(const layout::LaidOutNode&)>& wanted,
                    std::vector<const layout::LaidOutNode*>& found) {
  if (wanted(node)) found.push_back(&node);
  for (const auto& child : node.children) collect(child, wanted, found);
}

inline std::vector<const layout::LaidOutNode*> nodesOfKind(const layout::LaidOutNode& root,
                                                           std::string_view kind) {
  std::vector<const layout::LaidOutNode*> found;
  collect(
      root, [kind](const layout::LaidOutNode& node) { return node.kind == kind; }, found);
  return found;
}

// The one text node showing `shown`, or nullptr.
inline const layout::LaidOutNode* textShowing(const layout::LaidOutNode& root,
                                              std::string_view shown) {
  std::vector<const layout::LaidOutNode*> found;
  collect(
      root,
      [shown](const layout::LaidOutNode& node) {
        return node.text.has_value() && node.text->shownText == shown;
      },
      found);
  return found.size() == 1 ? found.front() : nullptr;
}

inline const layout::LaidOutNode* parentOf(const layout::LaidOutNode& root,
                                           const layout::LaidOutNode& child) {
  for (const auto& node : root.children) {
    if (&node == &child) return &root;
    if (const auto* parent = parentOf(node, child)) return parent;
  }
  return nullptr;
}

inline const ui::ResolvedNode* resolvedNode(const ui::ResolvedNode& root, int id) {
  if (root.id == id) return &root;
  for (const auto& child : root.children) {
    if (const auto* found = resolvedNode(child, id)) return found;
  }
  return nullptr;
}

// Every resolved text, in tree order.
inline void collectTexts(const ui::ResolvedNode& node,
                         std::vector<const ui::ResolvedText*>& found) {
  if (const auto* text = std::get_if<ui::ResolvedText>(&node.payload)) found.push_back(text);
  for (const auto& child : node.children) collectTexts(child, found);
}
inline std::vector<const ui::ResolvedText*> texts(const ui::ResolvedNode& root) {
  std::vector<const ui::ResolvedText*> found;
  collectTexts(root, found);
  return found;
}

inline foundation::RGBA rgba(const ui::Color& color,
                             ui::ColorScheme scheme = ui::ColorScheme::light) {
  return color.resolve(scheme);
}

}  // namespace toval::testing
