/*
 * Checks view functions and region positions when the objects are built, so that drawing can call
 * every function without testing it. DynamicIsland::presentations then runs them and sorts the
 * expanded regions into one slot per position; as positions are unique by then, no slot is written
 * twice.
 */
#include "platform/activitykit/dynamic_island.hpp"

#include <optional>
#include <stdexcept>
#include <string>

namespace activitykit {

namespace {

// Hands the function back so that it can be checked inside a member initializer; an empty one
// throws before the object exists. `what` opens the message, as in "DynamicIsland minimal: an
// empty view function".
template <class Function>
Function required(Function function, std::string_view what) {
  if (!function) {
    throw std::invalid_argument(std::string(what) + ": an empty view function");
  }
  return function;
}

}  // namespace

std::string_view nameOf(DynamicIslandExpandedRegionPosition position) {
  switch (position) {
    case DynamicIslandExpandedRegionPosition::leading:
      return "leading";
    case DynamicIslandExpandedRegionPosition::trailing:
      return "trailing";
    case DynamicIslandExpandedRegionPosition::center:
      return "center";
    case DynamicIslandExpandedRegionPosition::bottom:
      return "bottom";
  }
  // Reached only by a value outside the enumerators, such as one made by a cast.
  return "unknown";
}

DynamicIslandExpandedRegion::DynamicIslandExpandedRegion(
    DynamicIslandExpandedRegionPosition position, double priority,
    std::function<ui::View()> content)
    : position_(position),
      priority_(priority),
      content_(required(std::move(content), "DynamicIslandExpandedRegion")) {}

DynamicIslandExpandedContent::DynamicIslandExpandedContent(
    std::vector<DynamicIslandExpandedRegion> regions)
    : regions_(std::move(regions)) {
  // Compares each region with those before it: for leading, bottom, leading, the third meets the
  // first and throws naming "leading". An empty list passes.
  for (auto region = regions_.begin(); region != regions_.end(); ++region) {
    for (auto earlier = regions_.begin(); earlier != region; ++earlier) {
      if (earlier->position() == region->position()) {
        throw std::invalid_argument("DynamicIslandExpandedContent: two regions at the " +
                                    std::string(nameOf(region->position())) + " position");
      }
    }
  }
}

// Members are initialized in their declared order, so when several functions are empty the
// exception names the first of them, starting with expanded.
DynamicIsland::DynamicIsland(std::function<DynamicIslandExpandedContent()> expanded,
                             std::function<ui::View()> compactLeading,
                             std::function<ui::View()> compactTrailing,
                             std::function<ui::View()> minimal)
    : expanded_(required(std::move(expanded), "DynamicIsland expanded")),
      compactLeading_(required(std::move(compactLeading), "DynamicIsland compactLeading")),
      compactTrailing_(required(std::move(compactTrailing), "DynamicIsland compactTrailing")),
      minimal_(required(std::move(minimal), "DynamicIsland minimal")) {}

widgetkit::ActivityPresentations DynamicIsland::presentations(ui::View lockScreen) const {
  // The expanded slots start as nullopt and stay so for a position without a region.
  widgetkit::ActivityPresentations presentations{
      .lockScreen = std::move(lockScreen),
      .expandedLeading = std::nullopt,
      .expandedTrailing = std::nullopt,
      .expandedCenter = std::nullopt,
      .expandedBottom = std::nullopt,
      .compactLeading = compactLeading(),
      .compactTrailing = compactTrailing(),
      .minimal = minimal(),
  };
  // Kept in a local because regions() returns a reference into it; looping over
  // expanded().regions() directly could leave that reference dangling.
  const DynamicIslandExpandedContent content = expanded();
  for (const auto& region : content.regions()) {
    // The priority is only passed along; it does not affect the order or the slot here.
    widgetkit::DynamicIslandExpandedRegionView view{region.content(), region.priority()};
    switch (region.position()) {
      case DynamicIslandExpandedRegionPosition::leading:
        presentations.expandedLeading = std::move(view);
        break;
      case DynamicIslandExpandedRegionPosition::trailing:
        presentations.expandedTrailing = std::move(view);
        break;
      case DynamicIslandExpandedRegionPosition::center:
        presentations.expandedCenter = std::move(view);
        break;
      case DynamicIslandExpandedRegionPosition::bottom:
        presentations.expandedBottom = std::move(view);
        break;
    }
  }
  return presentations;
}

}  // namespace activitykit
