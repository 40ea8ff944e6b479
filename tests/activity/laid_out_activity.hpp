#pragma once

// Lays out Live Activity presentations as the hosts place them, with the real text measurer, and
// finds nodes in the result.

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
#include "platform/layout/layout.hpp"
#include "platform/text/pango/pango_text_measurer.hpp"
#include "platform/ui/resolved_view.hpp"
#include "platform/widgetkit/widget_configuration.hpp"

namespace toval::testing {

// The host's lock-screen and expanded width, and one side of the compact island (iphone-15-pro).
inline constexpr double lockScreenWidth = 371;
inline constexpr double islandHeight = 160;
inline constexpr foundation::Size compactSize{52.33, 36.67};

struct LaidOut {
  ui::ResolvedView resolved;
  layout::LaidOutNode root;
  foundation::Rect bounds;
};

inline ui::EnvironmentValues environment(
    foundation::Date now, ui::LayoutDirection direction = ui::LayoutDirection::leftToRight,
    ui::ColorScheme scheme = ui::ColorScheme::light) {
  ui::EnvironmentValues values;
  values.now = now;
  values.layoutDirection = direction;
  values.colorScheme = scheme;
  return values;
}

inline LaidOut layOutIn(const ui::View& view, const ui::EnvironmentValues& environment,
                        foundation::Rect bounds) {
  ui::ResolvedView resolved = ui::resolve(view, environment);
  layout::LaidOutNode root =
      layout::layOut(resolved.root, bounds, text::PangoTextMeasurer::shared());
  return {std::move(resolved), std::move(root), bounds};
}

// The lock screen: the host's width, the content's ideal height.
inline LaidOut layOutLockScreen(const ui::View& view, const ui::EnvironmentValues& environment) {
  const ui::ResolvedView resolved = ui::resolve(view, environment);
  const double height = layout::sizeThatFits(resolved.root, lockScreenWidth, std::nullopt,
                                             text::PangoTextMeasurer::shared())
                            .height;
  return layOutIn(view, environment, {{0, 0}, {lockScreenWidth, height}});
}

// The expanded island, roughly: leading and trailing side by side in its top half (leading on the
// device's leading side), the bottom region across its lower half.
enum class ExpandedRegion { leading, trailing, bottom };
inline LaidOut layOutExpanded(const ui::View& view, ExpandedRegion region,
                              const ui::EnvironmentValues& environment) {
  const double half = lockScreenWidth / 2;
  const double top = islandHeight / 2;
  const bool leadingOnLeft = environment.layoutDirection == ui::LayoutDirection::leftToRight;
  switch (region) {
    case ExpandedRegion::leading:
      return layOutIn(view, environment, {{leadingOnLeft ? 0 : half, 0}, {half, top}});
    case ExpandedRegion::trailing:
      return layOutIn(view, environment, {{leadingOnLeft ? half : 0, 0}, {half, top}});
    case ExpandedRegion::bottom:
      break;
  }
  return layOutIn(view, environment, {{0, top}, {lockScreenWidth, islandHeight - top}});
}

inline LaidOut layOutCompact(const ui::View& view, const ui::EnvironmentValues& environment) {
  return layOutIn(view, environment, {{0, 0}, compactSize});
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
