/*
 * Turns a font description and the user's text size into the concrete size, weight, design and
 * line height that text measuring uses. Named text styles take their size from a table indexed by
 * style and text size, while fixed-size fonts keep theirs at every text size. The tables are
 * indexed by enumerator value, so their entries must stay in the order of the enums in the header.
 */
#include "platform/ui/font.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace ui {
namespace {

constexpr std::size_t sizeCount = 12;
constexpr std::size_t largeIndex = static_cast<std::size_t>(DynamicTypeSize::large);

// Searched by name in one direction and indexed by enumerator in the other, so a name's position
// is its enum value: "large" at index 3 is DynamicTypeSize::large.
constexpr std::array<std::string_view, sizeCount> sizeNames = {
    "xSmall",         "small",          "medium",         "large",
    "xLarge",         "xxLarge",        "xxxLarge",       "accessibility1",
    "accessibility2", "accessibility3", "accessibility4", "accessibility5",
};

// The stand-in platform's text styles: weight, line height at `large`, and point size at each text
// size from xSmall to accessibility5. Line heights at other sizes keep the ratio they have at
// `large`.
struct TextStyleMetrics {
  Font::Weight weight;
  double lineHeightAtLarge;
  std::array<double, sizeCount> sizes;
};

using W = Font::Weight;
constexpr std::array<TextStyleMetrics, 11> textStyles = {{
    /* largeTitle  */ {W::regular, 41, {31, 32, 33, 34, 36, 38, 40, 44, 48, 52, 56, 60}},
    /* title       */ {W::regular, 34, {25, 26, 27, 28, 30, 32, 34, 38, 43, 48, 53, 58}},
    /* title2      */ {W::regular, 28, {19, 20, 21, 22, 24, 26, 28, 34, 39, 44, 50, 56}},
    /* title3      */ {W::regular, 25, {17, 18, 19, 20, 22, 24, 26, 31, 37, 43, 49, 55}},
    /* headline    */ {W::semibold, 22, {14, 15, 16, 17, 19, 21, 23, 28, 33, 40, 47, 53}},
    /* subheadline */ {W::regular, 20, {12, 13, 14, 15, 17, 19, 21, 25, 30, 36, 42, 49}},
    /* body        */ {W::regular, 22, {14, 15, 16, 17, 19, 21, 23, 28, 33, 40, 47, 53}},
    /* callout     */ {W::regular, 21, {13, 14, 15, 16, 18, 20, 22, 26, 32, 38, 44, 51}},
    /* footnote    */ {W::regular, 18, {12, 12, 12, 13, 15, 17, 19, 23, 27, 33, 38, 44}},
    /* caption     */ {W::regular, 16, {11, 11, 11, 12, 14, 16, 18, 22, 26, 32, 37, 43}},
    /* caption2    */ {W::regular, 13, {11, 11, 11, 11, 13, 15, 17, 20, 24, 29, 34, 40}},
}};

// A fixed-size system font gets 1.2 times its size as line height, the usual default leading of
// UI faces; at 11 points that is 13, the caption2 style's line height.
constexpr double fixedSizeLineHeightRatio = 1.2;

constexpr std::array<std::string_view, 9> weightNames = {
    "ultraLight", "thin", "light", "regular", "medium", "semibold", "bold", "heavy", "black",
};

}  // namespace

// The match is exact and case-sensitive; an unknown name gives nullopt rather than a default size.
std::optional<DynamicTypeSize> dynamicTypeSizeNamed(std::string_view name) {
  const auto found = std::find(sizeNames.begin(), sizeNames.end(), name);
  if (found == sizeNames.end()) return std::nullopt;
  return static_cast<DynamicTypeSize>(found - sizeNames.begin());
}

std::string_view nameOf(DynamicTypeSize size) {
  return sizeNames.at(static_cast<std::size_t>(size));
}

Font Font::system(double size, std::optional<Weight> weight, std::optional<Design> design) {
  Font font(size);
  font.weight_ = weight;
  font.design_ = design;
  return font;
}

Font Font::system(TextStyle style, std::optional<Design> design, std::optional<Weight> weight) {
  Font font(style);
  font.weight_ = weight;
  font.design_ = design;
  return font;
}

Font Font::weight(Weight weight) const {
  Font copy = *this;
  copy.weight_ = weight;
  return copy;
}

// Takes size and line height from the style table or the fixed size, then settles the weight in
// order: the style's own, an explicit one, the bold flag.
ResolvedFont resolve(const Font& font, DynamicTypeSize size, bool bold) {
  ResolvedFont resolved;
  Font::Weight weight = Font::Weight::regular;
  if (const auto* style = std::get_if<Font::TextStyle>(&font.base())) {
    const TextStyleMetrics& metrics = textStyles.at(static_cast<std::size_t>(*style));
    resolved.size = metrics.sizes.at(static_cast<std::size_t>(size));
    // The ratio at `large` is scaled to the chosen size and rounded to whole points: body at
    // accessibility1 gives 28 * 22 / 17 = 36.2, so 36.
    resolved.lineHeight =
        std::round(resolved.size * metrics.lineHeightAtLarge / metrics.sizes[largeIndex]);
    weight = metrics.weight;
  } else {
    resolved.size = std::get<double>(font.base());
    resolved.lineHeight = std::round(resolved.size * fixedSizeLineHeightRatio);
  }
  if (font.explicitWeight()) weight = *font.explicitWeight();
  // Works because Weight's enumerators run from lightest to heaviest: semibold becomes bold, while
  // heavy stays heavy.
  if (bold) weight = std::max(weight, Font::Weight::bold);
  resolved.weight = weight;
  resolved.design = font.explicitDesign().value_or(Font::Design::standard);
  return resolved;
}

// Depends on Weight starting at ultraLight = 0 with no gaps: regular is 3 and gives 400, black is
// 8 and gives 900.
int cssWeight(Font::Weight weight) {
  return 100 * (static_cast<int>(weight) + 1);
}

std::string_view nameOf(Font::Weight weight) {
  return weightNames.at(static_cast<std::size_t>(weight));
}

}  // namespace ui
