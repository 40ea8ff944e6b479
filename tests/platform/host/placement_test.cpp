/*
 * Checks the geometry that placeWidget and placeActivity compute for a named device: the overall
 * size, the platter or container background, the corner radius, and the frame and slot of the
 * regions. Both return an optional, and an empty one means the device has no such widget family or
 * activity form. For activities, sizes() builds the callback through which placement learns how
 * large a region wants to be, given the width on offer. Most expectations are literal points that
 * can be worked out by hand from insets, gaps and clamps; the lock screen ones are derived from
 * the device's own measurements.
 */
#include "platform/host/placement.hpp"

#include <gtest/gtest.h>

#include <map>

namespace host {
namespace {

using foundation::Rect;
using foundation::Size;
using ui::LayoutDirection;

const Device& device(std::string_view name) {
  const Device* found = deviceNamed(name);
  EXPECT_NE(found, nullptr) << name;
  return *found;
}

// Every region asks for the size given for it; a region not listed is absent.
RegionSize sizes(std::map<ActivityRegion, Size> wanted) {
  // The map is captured by value because the returned function is called after sizes() has ended,
  // in some tests for several placements.
  return [wanted](ActivityRegion region, double width) -> std::optional<Size> {
    const auto found = wanted.find(region);
    if (found == wanted.end()) return std::nullopt;
    // Only the width gives way to the offer: a region that wants 80 and is offered 45 answers 45
    // and keeps its full height. Cutting the height is thus left to placement, which the tests
    // with tall content rely on.
    return Size{std::min(found->second.width, width), found->second.height};
  };
}

TEST(PlaceWidget, FamilySizeWithTheContentMarginsFromSystem17) {
  struct Case {
    const char* device;
    ui::WidgetFamily family;
    foundation::OperatingSystemVersion system;
    Size size;
    Rect content;
  };
  // From system 17 the content is inset by 16 on each side, so 158 leaves 158 - 32 = 126 and 338
  // leaves 306. Under 16.4 and 16.7.9 the same families give the content the whole widget.
  const Case cases[] = {
      {"iphone-15-pro",
       ui::WidgetFamily::systemSmall,
       {17, 0, 0},
       {158, 158},
       {{16, 16}, {126, 126}}},
      {"iphone-15-pro",
       ui::WidgetFamily::systemMedium,
       {17, 0, 0},
       {338, 158},
       {{16, 16}, {306, 126}}},
      {"iphone-15-pro",
       ui::WidgetFamily::systemMedium,
       {16, 4, 0},
       {338, 158},
       {{0, 0}, {338, 158}}},
      {"iphone-15-pro-max",
       ui::WidgetFamily::systemSmall,
       {18, 0, 0},
       {170, 170},
       {{16, 16}, {138, 138}}},
      {"iphone-15-pro-max",
       ui::WidgetFamily::systemMedium,
       {16, 7, 9},
       {364, 170},
       {{0, 0}, {364, 170}}},
      {"iphone-13-mini",
       ui::WidgetFamily::systemSmall,
       {17, 0, 0},
       {155, 155},
       {{16, 16}, {123, 123}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.device) + " " + std::string(ui::nameOf(c.family)));
    const auto placement = placeWidget(device(c.device), c.family, c.system);
    ASSERT_TRUE(placement.has_value());
    EXPECT_EQ(placement->size, c.size);
    // The background covers the full size from the origin whether or not the content has margins.
    EXPECT_EQ(placement->containerBackground, (Rect{{0, 0}, c.size}));
    EXPECT_EQ(placement->content, c.content);
    EXPECT_EQ(placement->cornerRadius, widgetCornerRadius);
  }
  // A family without a size on the device yields no placement rather than an empty rectangle.
  EXPECT_FALSE(placeWidget(defaultDevice(), ui::WidgetFamily::systemLarge, {17, 0, 0}));
}

TEST(PlaceActivity, TheLockScreenCardIsTheDevicesWidthAnd84To160PointsTall) {
  struct Case {
    const char* device;
    double contentHeight;
    double cardHeight;
  };
  // The card follows its content only between the limits: 0 and 66 are raised to 84, 110.5 is kept
  // as it is, and 469 is cut to 160.
  const Case cases[] = {
      {"iphone-15-pro", 0, 84},      {"iphone-15-pro", 66, 84},
      {"iphone-15-pro", 84, 84},     {"iphone-15-pro", 110.5, 110.5},
      {"iphone-15-pro-max", 66, 84}, {"iphone-15-pro-max", 160, 160},
      {"iphone-13-mini", 469, 160},  {"iphone-13-mini", 100, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.device) + " content " + std::to_string(c.contentHeight));
    const Device& d = device(c.device);
    // The content asks for the card's full width, so only its height varies between cases. Right
    // to left is passed to show that a centred card does not move with the direction.
    const auto placement =
        placeActivity(d, ActivityPresentation::lockScreen, LayoutDirection::rightToLeft,
                      sizes({{ActivityRegion::content, {d.activityWidth, c.contentHeight}}}));
    ASSERT_TRUE(placement.has_value());
    const Rect card{{(d.screen.width - d.activityWidth) / 2, lockScreenWallpaperMargin},
                    {d.activityWidth, c.cardHeight}};
    // The surface is as wide as the screen, not the card, and 48 points taller than the card: a
    // card of 84 gives a height of 132.
    EXPECT_EQ(placement->size, (Size{d.screen.width, c.cardHeight + 48}));
    EXPECT_EQ(placement->platter, card);
    ASSERT_EQ(placement->regions.size(), 1u);
    // The region's frame and slot are both the whole card, even when the content asked for less
    // than 84 or more than 160.
    EXPECT_EQ(placement->regions[0], (PlacedRegion{ActivityRegion::content, card, card}));
  }
}

TEST(PlaceActivity, ExpandedSidesSitOnTheDevicesLeadingAndTrailingSides) {
  const Device& d = device("iphone-15-pro");
  // The center region is left out on purpose, which the null lookup below depends on.
  const RegionSize wanted = sizes({{ActivityRegion::leading, {60, 40}},
                                   {ActivityRegion::trailing, {80, 30}},
                                   {ActivityRegion::bottom, {335, 20}}});
  const auto ltr =
      placeActivity(d, ActivityPresentation::expanded, LayoutDirection::leftToRight, wanted);
  const auto rtl =
      placeActivity(d, ActivityPresentation::expanded, LayoutDirection::rightToLeft, wanted);
  ASSERT_TRUE(ltr && rtl);
  // 12 + a row of 40 + 6 + 20 + 12 is 90 points.
  EXPECT_EQ(ltr->size, (Size{371, 90}));
  EXPECT_EQ(ltr->platter, (Rect{{0, 0}, {371, 90}}));
  EXPECT_EQ(ltr->region(ActivityRegion::leading)->frame, (Rect{{18, 12}, {60, 40}}));
  // The trailing side is vertically centred in the row, at the far edge of its slot beside the
  // camera.
  EXPECT_EQ(ltr->region(ActivityRegion::trailing)->frame, (Rect{{273, 17}, {80, 30}}));
  // The insets of 18 leave 371 - 36 = 335 points, and the two slots of 104.5 leave 126 between
  // them for the camera. The trailing slot therefore starts at 18 + 104.5 + 126 = 248.5 and ends
  // at 353, where the 80 point frame starting at 273 also ends.
  EXPECT_EQ(ltr->region(ActivityRegion::leading)->slot, (Rect{{18, 12}, {104.5, 40}}));
  EXPECT_EQ(ltr->region(ActivityRegion::trailing)->slot, (Rect{{248.5, 12}, {104.5, 40}}));
  EXPECT_EQ(ltr->region(ActivityRegion::bottom)->frame, (Rect{{18, 58}, {335, 20}}));
  // An absent region is reported as a null pointer, so callers have to test the result before
  // reading a frame.
  EXPECT_EQ(ltr->region(ActivityRegion::center), nullptr);
  // Right to left mirrors the sides and leaves the bottom across the island.
  EXPECT_EQ(rtl->region(ActivityRegion::leading)->frame, (Rect{{293, 12}, {60, 40}}));
  // Only the horizontal place is mirrored: the trailing side moves to the left inset of 18 but
  // stays centred in the row, at 12 + (40 - 30) / 2 = 17.
  EXPECT_EQ(rtl->region(ActivityRegion::trailing)->frame, (Rect{{18, 17}, {80, 30}}));
  EXPECT_EQ(rtl->region(ActivityRegion::bottom)->frame, ltr->region(ActivityRegion::bottom)->frame);
}

TEST(PlaceActivity, ExpandedHeightStaysIn84To160AndTheBottomIsCutToFit) {
  const Device& d = device("iphone-15-pro-max");
  // The content alone would need 12 + 10 + 12 = 34 points, so the minimum of 84 decides the
  // height.
  const auto small = placeActivity(d, ActivityPresentation::expanded, LayoutDirection::leftToRight,
                                   sizes({{ActivityRegion::leading, {10, 10}}}));
  ASSERT_TRUE(small);
  EXPECT_EQ(small->size, (Size{408, 84}));
  // Uncut, this would be 12 + 50 + 6 + 30 + 6 + 200 + 12 = 316 points tall, well over the limit of
  // 160.
  const auto tall = placeActivity(d, ActivityPresentation::expanded, LayoutDirection::leftToRight,
                                  sizes({{ActivityRegion::leading, {100, 50}},
                                         {ActivityRegion::center, {126, 30}},
                                         {ActivityRegion::bottom, {372, 200}}}));
  ASSERT_TRUE(tall);
  EXPECT_EQ(tall->size.height, 160);
  // Center below the row at 12 + 50 + 6; bottom after it, no taller than what is left above the
  // bottom inset.
  EXPECT_EQ(tall->region(ActivityRegion::center)->frame, (Rect{{18, 68}, {372, 30}}));
  // The bottom starts at 68 + 30 + 6 = 104 and gets 160 - 12 - 104 = 44 of the 200 points it asked
  // for.
  EXPECT_EQ(tall->region(ActivityRegion::bottom)->frame, (Rect{{18, 104}, {372, 44}}));
}

TEST(PlaceActivity, IslandFormsNeedADynamicIsland) {
  const Device& pro = device("iphone-15-pro");
  const RegionSize wanted = sizes({{ActivityRegion::content, {30, 20}}});
  struct Case {
    ActivityPresentation presentation;
    LayoutDirection direction;
    Size size;
    Rect content;
  };
  // A compact side's frame is 52.33 by 36.67 although the content asks for 30 by 20, and the size
  // is that of the whole island, not of the one side. The far side starts at 249.66 - 52.33 =
  // 197.33, which is where leading goes under right to left and trailing under left to right.
  const Case cases[] = {
      {ActivityPresentation::compactLeading,
       LayoutDirection::leftToRight,
       {249.66, 36.67},
       {{0, 0}, {52.33, 36.67}}},
      {ActivityPresentation::compactLeading,
       LayoutDirection::rightToLeft,
       {249.66, 36.67},
       {{197.33, 0}, {52.33, 36.67}}},
      {ActivityPresentation::compactTrailing,
       LayoutDirection::leftToRight,
       {249.66, 36.67},
       {{197.33, 0}, {52.33, 36.67}}},
      // The minimal island is as wide as its content, from 36.67 to 45 points.
      {ActivityPresentation::minimal,
       LayoutDirection::leftToRight,
       {36.67, 36.67},
       {{0, 0}, {36.67, 36.67}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(nameOf(c.presentation)));
    const auto placement = placeActivity(pro, c.presentation, c.direction, wanted);
    ASSERT_TRUE(placement.has_value());
    // Values such as 249.66 have no exact double, so sums and differences of them are compared
    // with a tolerance.
    EXPECT_NEAR(placement->size.width, c.size.width, 1e-9);
    EXPECT_EQ(placement->size.height, c.size.height);
    EXPECT_NEAR(placement->region(ActivityRegion::content)->frame.minX(), c.content.minX(), 1e-9);
    EXPECT_EQ(placement->region(ActivityRegion::content)->frame.size, c.content.size);
    // Half the height makes the ends full semicircles: 36.67 gives 18.335.
    EXPECT_EQ(placement->cornerRadius, c.size.height / 2);
  }
  const auto wide = placeActivity(pro, ActivityPresentation::minimal, LayoutDirection::leftToRight,
                                  sizes({{ActivityRegion::content, {80, 20}}}));
  EXPECT_EQ(wide->size.width, 45);

  const Device& mini = device("iphone-13-mini");
  for (const auto presentation :
       {ActivityPresentation::expanded, ActivityPresentation::compactLeading,
        ActivityPresentation::compactTrailing, ActivityPresentation::minimal}) {
    EXPECT_FALSE(placeActivity(mini, presentation, LayoutDirection::leftToRight, wanted))
        << nameOf(presentation);
  }
  // The same device and content do get a lock screen placement, so the refusals above come from
  // the island forms.
  EXPECT_TRUE(
      placeActivity(mini, ActivityPresentation::lockScreen, LayoutDirection::leftToRight, wanted));
}

TEST(ActivityPresentationNames, RoundTrip) {
  for (const auto presentation :
       {ActivityPresentation::lockScreen, ActivityPresentation::expanded,
        ActivityPresentation::compactLeading, ActivityPresentation::compactTrailing,
        ActivityPresentation::minimal}) {
    EXPECT_EQ(activityPresentationNamed(nameOf(presentation)), presentation);
  }
  // The enumerator's own spelling is not the name that nameOf gives, and an unknown name reads as
  // nothing instead of falling back to a presentation.
  EXPECT_EQ(activityPresentationNamed("lockScreen"), std::nullopt);
}

}  // namespace
}  // namespace host
