/*
 * Works out, from device measurements and the sizes views ask for, where a widget or Live Activity
 * presentation goes on its surface. placeActivity picks one builder for each kind of presentation.
 * The builder asks the sizeOf callback what a region wants, clamps the surface to the allowed
 * range and lists the regions in drawing order. Coordinates are points from the surface's top
 * left, y growing downwards. The name functions translate between command words and enum values.
 * Nothing is kept between calls.
 */
#include "platform/host/placement.hpp"

#include <algorithm>
#include <utility>

namespace host {
namespace {

using foundation::Rect;
using foundation::Size;

// Used at both the left and right edge, so the width left for content is the island's width minus
// 36.
constexpr double kExpandedPadding = 18;
constexpr double kExpandedTopInset = 12;
constexpr double kExpandedRegionGap = 6;
constexpr double kRestingIslandWidth = 126;  // the camera housing the expanded regions sit beside
// The least height of the expanded island's top row: shorter side views are centred in it rather
// than pulling the rows below up beside the camera.
constexpr double kRestingIslandHeight = 37.33;

// The surface spans the screen's width with the card centred in it, and the wallpaper margin is
// added above and below the card.
ActivityPlacement lockScreen(const Device& device, const RegionSize& sizeOf) {
  const double cardWidth = device.activityWidth;
  const auto content = sizeOf(ActivityRegion::content, cardWidth);
  // A missing view counts as 0 tall and gets the minimum. A view asking for 200 gets a card of
  // 160, and the surface is then 160 + 48 = 208 tall.
  const double cardHeight =
      std::clamp(content ? content->height : 0.0, lockScreenMinHeight, lockScreenMaxHeight);
  ActivityPlacement placement;
  placement.size = {device.screen.width, cardHeight + 2 * lockScreenWallpaperMargin};
  placement.platter = {{(placement.size.width - cardWidth) / 2, lockScreenWallpaperMargin},
                       {cardWidth, cardHeight}};
  placement.cornerRadius = lockScreenCornerRadius;
  // Frame and slot are both the whole card, so the view is laid out in the card's height and not
  // in the height it asked for.
  placement.regions.push_back({ActivityRegion::content, placement.platter, placement.platter});
  return placement;
}

// The region's box is fixed by the device, so no view is measured here. One side is placed per
// call.
ActivityPlacement compact(const DynamicIslandGeometry& island, bool leadingRegion,
                          bool rightToLeft) {
  ActivityPlacement placement;
  // Room for both sides is kept although one is filled, so the camera stays in the middle of the
  // surface.
  placement.size = {2 * island.compactRegion.width + island.cameraWidth,
                    island.compactRegion.height};
  placement.platter = {{0, 0}, placement.size};
  placement.cornerRadius = placement.size.height / 2;
  // The lens is 36% of the island's height across, and its right edge stops 0.6 of a lens short of
  // the camera gap's right edge. At a height of 50 the lens is 18 wide and that distance is 10.8.
  // It does not move with the layout direction.
  const double lens = placement.size.height * 0.36;
  placement.cameraLens = Rect{{placement.size.width / 2 + island.cameraWidth / 2 - lens * 1.6,
                               (placement.size.height - lens) / 2},
                              {lens, lens}};
  // The leading region sits on the device's leading side of the camera.
  const bool atRight = leadingRegion == rightToLeft;
  // Left to right, the leading region compares true with false and starts at x 0, while the
  // trailing one compares equal and goes right. Right to left swaps the two.
  const Rect region{{atRight ? placement.size.width - island.compactRegion.width : 0, 0},
                    island.compactRegion};
  placement.regions.push_back({ActivityRegion::content, region, region});
  return placement;
}

// The view is offered the greatest width, and the island then shrinks to the width it asks for,
// within the device's limits. The height is fixed.
ActivityPlacement minimal(const DynamicIslandGeometry& island, const RegionSize& sizeOf) {
  const auto content = sizeOf(ActivityRegion::content, island.minimalMaxWidth);
  ActivityPlacement placement;
  placement.size = {
      std::clamp(content ? content->width : 0.0, island.minimalMinWidth, island.minimalMaxWidth),
      island.minimalHeight};
  placement.platter = {{0, 0}, placement.size};
  placement.cornerRadius = placement.size.height / 2;
  placement.regions.push_back({ActivityRegion::content, placement.platter, placement.platter});
  return placement;
}

// A side region's view at the leading or trailing side of its box (physical side by the device's
// direction), centred vertically, no larger than the box.
Rect inBox(Size wanted, Rect box, bool atLeadingSide, bool rightToLeft) {
  const double width = std::min(wanted.width, box.width());
  const double height = std::min(wanted.height, box.height());
  const bool atRight = atLeadingSide == rightToLeft;
  // Leading in a left-to-right layout hugs the box's left edge, at the outer side of the island.
  // Trailing hugs its right edge, also the outer side.
  const double x = atRight ? box.maxX() - width : box.minX();
  return Rect{{x, box.midY() - height / 2}, {width, height}};
}

// Regions are measured first, because the row's height and the island's height depend on them.
// Frames are then laid from the top down.
ActivityPlacement expanded(const Device& device, const DynamicIslandGeometry& island,
                           bool rightToLeft, const RegionSize& sizeOf) {
  const double width = device.activityWidth;
  // What remains beside the camera is split evenly: a width of 400 gives (400 - 36 - 126) / 2 =
  // 119 for each side.
  const double sideWidth = (width - 2 * kExpandedPadding - kRestingIslandWidth) / 2;
  const double innerWidth = width - 2 * kExpandedPadding;
  const auto leading = sizeOf(ActivityRegion::leading, sideWidth);
  const auto trailing = sizeOf(ActivityRegion::trailing, sideWidth);
  const auto center = sizeOf(ActivityRegion::center, kRestingIslandWidth);
  const auto bottom = sizeOf(ActivityRegion::bottom, innerWidth);

  // The side regions share one row beside the camera, at least as tall as the resting island.
  double rowHeight = kRestingIslandHeight;
  for (const auto& side : {leading, trailing}) {
    if (side) rowHeight = std::max(rowHeight, side->height);
  }
  const double centerHeight = center ? center->height : 0;
  const double bottomHeight = bottom ? bottom->height : 0;
  // An absent region adds neither height nor gap. With the minimum row and a bottom view of 40,
  // the sum is 12 + 37.33 + 6 + 40 + 12 = 107.33.
  const double contentHeight =
      kExpandedTopInset + rowHeight + (centerHeight > 0 ? kExpandedRegionGap + centerHeight : 0) +
      (bottomHeight > 0 ? kExpandedRegionGap + bottomHeight : 0) + kExpandedTopInset;

  ActivityPlacement placement;
  placement.size = {width,
                    std::clamp(contentHeight, island.expandedMinHeight, island.expandedMaxHeight)};
  placement.platter = {{0, 0}, placement.size};
  placement.cornerRadius = expandedCornerRadius;

  // The boxes are physical, left and right. Which one is leading is decided below from the
  // direction, and it must agree with the direction passed to inBox.
  const Rect leftBox{{kExpandedPadding, kExpandedTopInset}, {sideWidth, rowHeight}};
  const Rect rightBox{{width - kExpandedPadding - sideWidth, kExpandedTopInset},
                      {sideWidth, rowHeight}};
  if (leading) {
    const Rect box = rightToLeft ? rightBox : leftBox;
    placement.regions.push_back(
        {ActivityRegion::leading, inBox(*leading, box, true, rightToLeft), box});
  }
  if (trailing) {
    const Rect box = rightToLeft ? leftBox : rightBox;
    placement.regions.push_back(
        {ActivityRegion::trailing, inBox(*trailing, box, false, rightToLeft), box});
  }
  // From here y is the lower edge of what has been placed so far, so center must be handled before
  // bottom.
  double y = kExpandedTopInset + rowHeight;
  if (center) {
    y += kExpandedRegionGap;
    const Rect frame{{kExpandedPadding, y}, {innerWidth, centerHeight}};
    placement.regions.push_back({ActivityRegion::center, frame, frame});
    y += centerHeight;
  }
  if (bottom) {
    y += kExpandedRegionGap;
    // What does not fit above the bottom inset is clipped, not drawn over the edge.
    const double height =
        std::min(bottomHeight, std::max(0.0, placement.size.height - y - kExpandedTopInset));
    const Rect frame{{kExpandedPadding, y}, {innerWidth, height}};
    placement.regions.push_back({ActivityRegion::bottom, frame, frame});
  }
  return placement;
}

}  // namespace

std::optional<WidgetPlacement> placeWidget(const Device& device, ui::WidgetFamily family,
                                           foundation::OperatingSystemVersion system) {
  const auto size = device.widgetSize(family);
  if (!size) return std::nullopt;
  // The comparison includes 17.0.0 itself.
  const bool margins = system >= foundation::OperatingSystemVersion{17, 0, 0};
  const double inset = margins ? widgetContentMargin : 0;
  // The inset is taken from both sides of each dimension: 10 on a side of 100 leaves 80.
  return WidgetPlacement{
      .size = *size,
      .cornerRadius = widgetCornerRadius,
      .containerBackground = {{0, 0}, *size},
      .content = {{inset, inset}, {size->width - 2 * inset, size->height - 2 * inset}},
  };
}

// The match is exact, including case. Any family outside the table gives nullopt, even if the
// device has a size for it.
std::optional<ui::WidgetFamily> homeFamilyNamed(std::string_view name) {
  constexpr std::pair<std::string_view, ui::WidgetFamily> families[] = {
      {"small", ui::WidgetFamily::systemSmall}, {"medium", ui::WidgetFamily::systemMedium}};
  for (const auto& [shortName, family] : families) {
    if (name == shortName || name == ui::nameOf(family)) return family;
  }
  return std::nullopt;
}

// Searches by nameOf, so the spellings live in one place. A new presentation must also be added to
// this list, or its name is not recognised.
std::optional<ActivityPresentation> activityPresentationNamed(std::string_view name) {
  for (const auto presentation :
       {ActivityPresentation::lockScreen, ActivityPresentation::expanded,
        ActivityPresentation::compactLeading, ActivityPresentation::compactTrailing,
        ActivityPresentation::minimal}) {
    if (nameOf(presentation) == name) return presentation;
  }
  return std::nullopt;
}

std::string_view nameOf(ActivityPresentation presentation) {
  switch (presentation) {
    case ActivityPresentation::lockScreen:
      return "lock-screen";
    case ActivityPresentation::expanded:
      return "expanded";
    case ActivityPresentation::compactLeading:
      return "compact-leading";
    case ActivityPresentation::compactTrailing:
      return "compact-trailing";
    case ActivityPresentation::minimal:
      return "minimal";
  }
  return "";
}

ui::ColorScheme activityColorScheme(ActivityPresentation presentation, ui::ColorScheme device) {
  return presentation == ActivityPresentation::lockScreen ? device : ui::ColorScheme::dark;
}

// The pointer is into `regions`: it dangles once the placement is destroyed or the vector is
// changed. It is null for a region that was not placed.
const PlacedRegion* ActivityPlacement::region(ActivityRegion which) const {
  for (const PlacedRegion& placed : regions) {
    if (placed.region == which) return &placed;
  }
  return nullptr;
}

std::optional<ActivityPlacement> placeActivity(const Device& device,
                                               ActivityPresentation presentation,
                                               ui::LayoutDirection direction,
                                               const RegionSize& sizeOf) {
  // Handled before the island check, since the lock screen needs no Dynamic Island.
  if (presentation == ActivityPresentation::lockScreen) return lockScreen(device, sizeOf);
  if (!device.dynamicIsland) return std::nullopt;
  const DynamicIslandGeometry& island = *device.dynamicIsland;
  const bool rightToLeft = direction == ui::LayoutDirection::rightToLeft;
  switch (presentation) {
    case ActivityPresentation::expanded:
      return expanded(device, island, rightToLeft, sizeOf);
    case ActivityPresentation::compactLeading:
      return compact(island, true, rightToLeft);
    case ActivityPresentation::compactTrailing:
      return compact(island, false, rightToLeft);
    case ActivityPresentation::minimal:
      return minimal(island, sizeOf);
    // Already returned above; the case is here so that the switch names each presentation.
    case ActivityPresentation::lockScreen:
      break;
  }
  return lockScreen(device, sizeOf);
}

}  // namespace host
