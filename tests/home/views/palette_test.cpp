/*
 * Pins the palette's four colours and its gradient to exact values in both colour schemes. The
 * colours run through one parameterised test; the gradient's direction, stop positions and stop
 * colours are checked together. A last test checks that deriving a translucent colour leaves the
 * shared one alone.
 */
#include "home/views/palette.hpp"

#include <gtest/gtest.h>

#include <string>

namespace toval {
namespace {

struct ColorCase {
  std::string name;
  // A function pointer rather than a colour, so the palette is first read inside the test and not
  // while the cases are being built.
  const ui::Color& (*member)();
  foundation::RGBA expected;  // n/255 as the nearest double, written out as the decimal doubles
};

class PaletteColorTest : public testing::TestWithParam<ColorCase> {};

TEST_P(PaletteColorTest, IsTheExactOpaqueBrandColourInBothSchemes) {
  const ColorCase& c = GetParam();
  const ui::Color& color = c.member();
  // A colour that is not adaptive should resolve alike in both schemes; the exact comparisons
  // below confirm it.
  EXPECT_FALSE(color.isAdaptive());
  EXPECT_EQ(color.opacityFactor(), 1.0);
  EXPECT_EQ(color.resolve(ui::ColorScheme::light), c.expected);
  EXPECT_EQ(color.resolve(ui::ColorScheme::dark), c.expected);
}

// The decimals must parse to the same doubles as n/255: mint's red is 70/255, written
// 0.27450980392156865.
INSTANTIATE_TEST_SUITE_P(
    Palette, PaletteColorTest,
    testing::Values(
        ColorCase{"brandMint",
                  brandMint,
                  {0.27450980392156865, 0.8274509803921568, 0.6901960784313725, 1.0}},
        ColorCase{"brandNavy",
                  brandNavy,
                  {0.050980392156862744, 0.07058823529411765, 0.10980392156862745, 1.0}},
        ColorCase{"brandBlue",
                  brandBlue,
                  {0.16862745098039217, 0.2784313725490196, 0.4666666666666667, 1.0}},
        ColorCase{"brandGreen",
                  brandGreen,
                  {0.058823529411764705, 0.4823529411764706, 0.38823529411764707, 1.0}}),
    [](const testing::TestParamInfo<ColorCase>& param) { return param.param.name; });

TEST(BrandGradientTest, ThreeEvenStopsFromTopLeadingToBottomTrailing) {
  const ui::LinearGradient& gradient = brandGradient();
  EXPECT_EQ(gradient.startPoint, ui::UnitPoint::topLeading);
  EXPECT_EQ(gradient.endPoint, ui::UnitPoint::bottomTrailing);

  const auto& stops = gradient.gradient.stops();
  // Must hold before the loop, which indexes two arrays of three by the stop's number.
  ASSERT_EQ(stops.size(), 3u);
  const foundation::RGBA expected[] = {
      {0.4980392156862745, 0.4980392156862745, 0.8352941176470589, 1.0},
      {0.30980392156862746, 0.7137254901960784, 0.8470588235294118, 1.0},
      {0.27450980392156865, 0.8274509803921568, 0.6901960784313725, 1.0},
  };
  const double locations[] = {0.0, 0.5, 1.0};
  for (std::size_t i = 0; i < stops.size(); ++i) {
    SCOPED_TRACE("stop " + std::to_string(i + 1));
    EXPECT_EQ(stops[i].location, locations[i]);
    EXPECT_FALSE(stops[i].color.isAdaptive());
    EXPECT_EQ(stops[i].color.resolve(ui::ColorScheme::light), expected[i]);
    EXPECT_EQ(stops[i].color.resolve(ui::ColorScheme::dark), expected[i]);
  }
  // Compares the colour objects themselves, not only what they resolve to.
  EXPECT_EQ(stops[2].color, brandMint()) << "the last stop is the mint accent";
}

TEST(PaletteTest, DerivingATranslucentVariantLeavesTheSharedColourOpaque) {
  // brandNavy() returns a reference to a shared colour, so if opacity() changed it in place, every
  // later reader would get the translucent one.
  const ui::Color tint = brandNavy().opacity(0.88);
  EXPECT_DOUBLE_EQ(tint.resolve(ui::ColorScheme::dark).alpha, 0.88);
  // Read again after the derivation, since a change to the shared colour would show only now.
  EXPECT_EQ(brandNavy().opacityFactor(), 1.0);
  EXPECT_EQ(brandNavy().resolve(ui::ColorScheme::dark).alpha, 1.0);
}

}  // namespace
}  // namespace toval
