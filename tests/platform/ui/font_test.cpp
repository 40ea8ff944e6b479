/*
 * Checks how a Font becomes a concrete size, weight, design and line height for a given text size
 * and bold setting. Text styles scale with the text size while fixed sizes do not, and the line
 * height follows from the final size by the style's ratio. The remaining tests cover the
 * conversions of text sizes and weights to names and CSS numbers.
 */
#include "platform/ui/font.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ui {
namespace {

using W = Font::Weight;
using S = DynamicTypeSize;

struct FontCase {
  std::string name;
  Font font;
  DynamicTypeSize size;
  bool bold;
  ResolvedFont expected;
};

TEST(FontTest, ResolvesTextStylesAtEachTextSize) {
  const auto standard = Font::Design::standard;
  // Expected values are in the order size, weight, design, line height. Title3 has the ratio 25 /
  // 20, so at 26 points the line height is 32.5, which rounds up to 33. Bold lifts lighter weights
  // to bold but leaves heavy alone, so it acts as a minimum and not as a replacement. A fixed size
  // of 11 stays 11 even at accessibility5.
  const std::vector<FontCase> cases = {
      {"body at large", Font::body(), S::large, false, {17, W::regular, standard, 22}},
      {"headline is semibold", Font::headline(), S::large, false, {17, W::semibold, standard, 22}},
      {"caption2 at large", Font::caption2(), S::large, false, {11, W::regular, standard, 13}},
      {"caption at xSmall", Font::caption(), S::xSmall, false, {11, W::regular, standard, 15}},
      {"caption2 does not shrink below 11",
       Font::caption2(),
       S::xSmall,
       false,
       {11, W::regular, standard, 13}},
      {"subheadline at accessibility1",
       Font::subheadline(),
       S::accessibility1,
       false,
       {25, W::regular, standard, 33}},
      {"title3 at xxxLarge: 32.5 rounds up",
       Font::title3(),
       S::xxxLarge,
       false,
       {26, W::regular, standard, 33}},
      {"largeTitle at accessibility5",
       Font::largeTitle(),
       S::accessibility5,
       false,
       {60, W::regular, standard, 72}},
      {"caption at accessibility5",
       Font::caption(),
       S::accessibility5,
       false,
       {43, W::regular, standard, 57}},
      {"bold raises regular", Font::caption(), S::large, true, {12, W::bold, standard, 16}},
      {"bold raises semibold", Font::headline(), S::large, true, {17, W::bold, standard, 22}},
      {"bold raises light",
       Font::body().weight(W::light),
       S::large,
       true,
       {17, W::bold, standard, 22}},
      {"bold keeps heavier weights",
       Font::body().weight(W::heavy),
       S::large,
       true,
       {17, W::heavy, standard, 22}},
      {"explicit weight wins over the style's",
       Font::headline().weight(W::regular),
       S::large,
       false,
       {17, W::regular, standard, 22}},
      {"style with design and weight",
       Font::system(Font::TextStyle::largeTitle, Font::Design::rounded, W::bold),
       S::large,
       false,
       {34, W::bold, Font::Design::rounded, 41}},
      {"fixed size at large", Font::system(11), S::large, false, {11, W::regular, standard, 13}},
      {"fixed size does not scale",
       Font::system(11),
       S::accessibility5,
       false,
       {11, W::regular, standard, 13}},
      {"fixed size with weight and design",
       Font::system(20, W::semibold, Font::Design::rounded),
       S::xSmall,
       true,
       {20, W::bold, Font::Design::rounded, 24}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resolve(c.font, c.size, c.bold), c.expected) << c.name;
  }
}

TEST(FontTest, EveryStyleKeepsItsLineHeightRatio) {
  // At `large` every style's line height is the documented one; xxxLarge follows the ratio.
  struct Case {
    Font font;
    double sizeAtLarge, lineHeightAtLarge, sizeAtXXXLarge;
  };
  // These are the sizes before bold or a custom weight comes in. The size at xxxLarge comes from a
  // table per style and not from one common factor: caption goes from 12 to 18, largeTitle only
  // from 34 to 40.
  const std::vector<Case> cases = {
      {Font::largeTitle(), 34, 41, 40}, {Font::title(), 28, 34, 34},
      {Font::title2(), 22, 28, 28},     {Font::title3(), 20, 25, 26},
      {Font::headline(), 17, 22, 23},   {Font::subheadline(), 15, 20, 21},
      {Font::body(), 17, 22, 23},       {Font::callout(), 16, 21, 22},
      {Font::footnote(), 13, 18, 19},   {Font::caption(), 12, 16, 18},
      {Font::caption2(), 11, 13, 17},
  };
  for (const auto& c : cases) {
    const ResolvedFont large = resolve(c.font, S::large, false);
    const ResolvedFont xxxLarge = resolve(c.font, S::xxxLarge, false);
    EXPECT_EQ(large.size, c.sizeAtLarge);
    EXPECT_EQ(large.lineHeight, c.lineHeightAtLarge);
    EXPECT_EQ(xxxLarge.size, c.sizeAtXXXLarge);
    // The ratio is taken from the values at large and the result is rounded to a whole number. For
    // body that is 23 × 22 / 17 = 29.76, so 30.
    EXPECT_EQ(xxxLarge.lineHeight,
              std::round(c.sizeAtXXXLarge * c.lineHeightAtLarge / c.sizeAtLarge));
  }
}

TEST(FontTest, TextSizeNamesRoundTrip) {
  // Counts through the enumerators as integers, which relies on them running from 0 without gaps.
  // accessibility5 is the upper bound, so a size added after it would not be covered until the
  // bound is moved.
  for (int i = 0; i <= static_cast<int>(S::accessibility5); ++i) {
    const auto size = static_cast<DynamicTypeSize>(i);
    EXPECT_EQ(dynamicTypeSizeNamed(nameOf(size)), size) << nameOf(size);
  }
  EXPECT_EQ(nameOf(S::xSmall), "xSmall");
  EXPECT_EQ(nameOf(S::accessibility5), "accessibility5");
  EXPECT_EQ(dynamicTypeSizeNamed("xxxLarge"), S::xxxLarge);
  // Names must match exactly: a capital letter, a trailing space, an unknown number or an empty
  // string gives nullopt and not a nearby size.
  for (const char* bad : {"", "Large", "accessibility6", "large "}) {
    EXPECT_EQ(dynamicTypeSizeNamed(bad), std::nullopt) << '"' << bad << '"';
  }
}

TEST(FontTest, WeightNamesAndCSSWeights) {
  // The CSS numbers run from 100 for ultraLight to 900 for black, with regular at 400 and bold at
  // 700.
  EXPECT_EQ(cssWeight(W::ultraLight), 100);
  EXPECT_EQ(cssWeight(W::regular), 400);
  EXPECT_EQ(cssWeight(W::semibold), 600);
  EXPECT_EQ(cssWeight(W::bold), 700);
  EXPECT_EQ(cssWeight(W::black), 900);
  EXPECT_EQ(nameOf(W::semibold), "semibold");
  EXPECT_EQ(nameOf(W::ultraLight), "ultraLight");
}

}  // namespace
}  // namespace ui
