#pragma once

// The Dynamic Island's four presentations of a Live Activity, as view functions the host calls when
// it draws that presentation.

#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/ui/view.hpp"
#include "platform/widgetkit/widget_configuration.hpp"

namespace activitykit {

enum class DynamicIslandExpandedRegionPosition { leading, trailing, center, bottom };

std::string_view nameOf(DynamicIslandExpandedRegionPosition position);

// DynamicIslandExpandedRegion(_:priority:content:)
class DynamicIslandExpandedRegion {
 public:
  DynamicIslandExpandedRegion(DynamicIslandExpandedRegionPosition position, double priority,
                              std::function<ui::View()> content);

  DynamicIslandExpandedRegionPosition position() const { return position_; }
  double priority() const { return priority_; }
  ui::View content() const { return content_(); }

 private:
  DynamicIslandExpandedRegionPosition position_;
  double priority_;
  std::function<ui::View()> content_;
};

// The expanded presentation: its regions in the order they were written. Each position holds at
// most one region; a second one at the same position throws std::invalid_argument naming the
// position, since the host has one place per position and would otherwise drop one silently.
class DynamicIslandExpandedContent {
 public:
  DynamicIslandExpandedContent(std::vector<DynamicIslandExpandedRegion> regions);  // NOLINT
  DynamicIslandExpandedContent(std::initializer_list<DynamicIslandExpandedRegion> regions)
      : DynamicIslandExpandedContent(std::vector<DynamicIslandExpandedRegion>(regions)) {}
  DynamicIslandExpandedContent(DynamicIslandExpandedRegion region)  // NOLINT
      : DynamicIslandExpandedContent(std::vector<DynamicIslandExpandedRegion>{std::move(region)}) {}

  const std::vector<DynamicIslandExpandedRegion>& regions() const { return regions_; }

 private:
  std::vector<DynamicIslandExpandedRegion> regions_;
};

// DynamicIsland(expanded:compactLeading:compactTrailing:minimal:)
class DynamicIsland {
 public:
  DynamicIsland(std::function<DynamicIslandExpandedContent()> expanded,
                std::function<ui::View()> compactLeading, std::function<ui::View()> compactTrailing,
                std::function<ui::View()> minimal);

  DynamicIslandExpandedContent expanded() const { return expanded_(); }
  ui::View compactLeading() const { return compactLeading_(); }
  ui::View compactTrailing() const { return compactTrailing_(); }
  ui::View minimal() const { return minimal_(); }

  // What the host draws: every view function called once, each expanded region in the place of
  // its position, beside the given lock-screen view.
  widgetkit::ActivityPresentations presentations(ui::View lockScreen) const;

 private:
  std::function<DynamicIslandExpandedContent()> expanded_;
  std::function<ui::View()> compactLeading_;
  std::function<ui::View()> compactTrailing_;
  std::function<ui::View()> minimal_;
};

}  // namespace activitykit
