/*
 * Checks how colours, gradients and hierarchical styles turn into concrete values. A Color may
 * depend on the scheme, so the tests call resolve with light or dark and compare red, green, blue
 * and alpha from 0 to 1. Opacity multiplies the alpha a colour already has, and the same rule
 * carries over to the hierarchical levels, which concreteStyle derives from a foreground colour or
 * gradient.
 */
#include "platform/ui/color.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/shape_style.hpp"

namespace ui {
namespace {

// Takes channels as bytes and divides them by 255, so 0x3C becomes 60 / 255, about 0.235. Alpha is
// passed on as a fraction.
foundation::RGBA rgb(int red, int green, int blue, double alpha = 1.0) {
  return {red / 255.0, green / 255.0, blue / 255.0, alpha};
}

struct ColorCase {
  std::string name;
  Color color;
  ColorScheme scheme;
  foundation::RGBA expected;
};

TEST(ColorTest, ResolvesForTheScheme) {
  // Secondary already has alpha 0.6, so opacity(0.5) gives 0.3 and not 0.5. Components outside 0
  // to 1 are clamped one by one: (2, -1, 0.5) with opacity 3 becomes (1, 0, 0.5) with opacity 1.
  // White and black are fixed, while primary swaps between them with the scheme.
  const std::vector<ColorCase> cases = {
      {"system background, light", Color(UIColor::systemBackgroundColor()), ColorScheme::light,
       rgb(0xFF, 0xFF, 0xFF)},
      {"system background, dark", Color(UIColor::systemBackgroundColor()), ColorScheme::dark,
       rgb(0, 0, 0)},
      {"primary, light", Color::primary(), ColorScheme::light, rgb(0, 0, 0)},
      {"primary, dark", Color::primary(), ColorScheme::dark, rgb(0xFF, 0xFF, 0xFF)},
      {"secondary, light", Color::secondary(), ColorScheme::light, rgb(0x3C, 0x3C, 0x43, 0.6)},
      {"secondary, dark", Color::secondary(), ColorScheme::dark, rgb(0xEB, 0xEB, 0xF5, 0.6)},
      {"separator, light", Color(UIColor::separatorColor()), ColorScheme::light,
       rgb(0x3C, 0x3C, 0x43, 0.29)},
      {"separator, dark", Color(UIColor::separatorColor()), ColorScheme::dark,
       rgb(0x54, 0x54, 0x58, 0.6)},
      {"white stays white in the dark", Color::white(), ColorScheme::dark, rgb(0xFF, 0xFF, 0xFF)},
      {"black stays black in the dark", Color::black(), ColorScheme::dark, rgb(0, 0, 0)},
      {"clear", Color::clear(), ColorScheme::light, rgb(0, 0, 0, 0)},
      {"sRGB with opacity",
       Color(Color::RGBColorSpace::sRGB, 0.2, 0.4, 0.6, 0.5),
       ColorScheme::dark,
       {0.2, 0.4, 0.6, 0.5}},
      {"opacity of an adaptive colour",
       Color::primary().opacity(0.5),
       ColorScheme::dark,
       {1, 1, 1, 0.5}},
      {"opacity multiplies the secondary's own", Color::secondary().opacity(0.5),
       ColorScheme::light, rgb(0x3C, 0x3C, 0x43, 0.3)},
      {"out-of-range components are clamped",
       Color(Color::RGBColorSpace::sRGB, 2, -1, 0.5, 3),
       ColorScheme::light,
       {1, 0, 0.5, 1}},
  };
  for (const auto& c : cases) {
    const foundation::RGBA got = c.color.resolve(c.scheme);
    // EXPECT_DOUBLE_EQ accepts differences in the last few bits, so rounding in the divisions and
    // products does not fail a case.
    EXPECT_DOUBLE_EQ(got.red, c.expected.red) << c.name;
    EXPECT_DOUBLE_EQ(got.green, c.expected.green) << c.name;
    EXPECT_DOUBLE_EQ(got.blue, c.expected.blue) << c.name;
    EXPECT_DOUBLE_EQ(got.alpha, c.expected.alpha) << c.name;
  }
}

TEST(ColorTest, OpacityReturnsANewColourAndCompounds) {
  const Color white = Color::white();
  // The two calls multiply, 0.5 × 0.5 = 0.25, while the colour they started from keeps alpha 1.
  const Color quarter = white.opacity(0.5).opacity(0.5);
  EXPECT_DOUBLE_EQ(white.resolve(ColorScheme::light).alpha, 1.0);
  EXPECT_DOUBLE_EQ(quarter.resolve(ColorScheme::light).alpha, 0.25);
  EXPECT_EQ(Color(Color::RGBColorSpace::sRGB, 1, 1, 1, 0.5), white.opacity(0.5));
  EXPECT_NE(Color::primary(), Color::secondary());
}

TEST(GradientTest, ColorsAreSpreadEvenly) {
  struct Case {
    std::size_t count;
    std::vector<double> locations;
  };
  // Stop i of n sits at i / (n - 1), so five colours are 0.25 apart. That formula would divide by
  // zero for a single colour, which is expected at 0; no colours give no stops.
  const std::vector<Case> cases = {
      {0, {}}, {1, {0}}, {2, {0, 1}}, {3, {0, 0.5, 1}}, {5, {0, 0.25, 0.5, 0.75, 1}},
  };
  for (const auto& c : cases) {
    const Gradient gradient(std::vector<Color>(c.count, Color::white()));
    std::vector<double> locations;
    for (const auto& stop : gradient.stops()) locations.push_back(stop.location);
    EXPECT_EQ(locations, c.locations) << c.count << " colours";
  }
  const Gradient twoColours(std::vector<Color>{Color::white(), Color::black()});
  EXPECT_EQ(twoColours.stops().front().color, Color::white());
  EXPECT_EQ(twoColours.stops().back().color, Color::black());
}

TEST(ShapeStyleTest, HierarchicalLevelsDeriveFromTheForeground) {
  const Color base(Color::RGBColorSpace::sRGB, 0.1, 0.2, 0.3, 0.5);
  struct Case {
    HierarchicalShapeStyle level;
    double alpha;
  };
  // Each level multiplies the base alpha of 0.5: by 1 for primary, 0.6 for secondary, 0.3 for
  // tertiary and 0.18 for quaternary, which gives 0.09. The colour channels stay as they are.
  for (const auto& c : std::vector<Case>{{HierarchicalShapeStyle::primary, 0.5},
                                         {HierarchicalShapeStyle::secondary, 0.3},
                                         {HierarchicalShapeStyle::tertiary, 0.15},
                                         {HierarchicalShapeStyle::quaternary, 0.09}}) {
    const ShapeStyle style = concreteStyle(c.level, base);
    // std::get throws if the derived style is not a Color, so this also checks that a colour
    // foreground yields a colour.
    const foundation::RGBA got = std::get<Color>(style).resolve(ColorScheme::light);
    EXPECT_DOUBLE_EQ(got.alpha, c.alpha) << static_cast<int>(c.level);
    EXPECT_DOUBLE_EQ(got.blue, 0.3);
  }
  // No foreground: the primary colour.
  const ShapeStyle noForeground = concreteStyle(HierarchicalShapeStyle::secondary, std::nullopt);
  EXPECT_EQ(std::get<Color>(noForeground), Color::primary().opacity(0.6));
  // A gradient foreground: every stop at the level's opacity, the geometry kept.
  const LinearGradient gradient{Gradient(std::vector<Color>{Color::white(), Color::black()}),
                                UnitPoint::topLeading, UnitPoint::bottomTrailing};
  const auto derived =
      std::get<LinearGradient>(concreteStyle(HierarchicalShapeStyle::tertiary, gradient));
  EXPECT_EQ(derived.startPoint, UnitPoint::topLeading);
  EXPECT_EQ(derived.endPoint, UnitPoint::bottomTrailing);
  // An ASSERT ends the test here, because the lines below index the second stop.
  ASSERT_EQ(derived.gradient.stops().size(), 2u);
  EXPECT_EQ(derived.gradient.stops()[1].color, Color::black().opacity(0.3));
  EXPECT_EQ(derived.gradient.stops()[1].location, 1.0);
}

}  // namespace
}  // namespace ui
