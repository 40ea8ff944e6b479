// Only pixels show which way the characters of a drawn text run.

#include <gtest/gtest.h>

#include <optional>

#include "decoded_png.hpp"
#include "platform/render/cairo/encode.hpp"

namespace render {
namespace {

using testing::DecodedPng;

// The leftmost column with ink, and whether that column's ink reaches the bottom quarter of the
// text's box (a digit's foot does; a hyphen, floating at mid-height, does not).
struct LeftEdge {
  int column;
  bool reachesBottom;
};

std::optional<LeftEdge> leftEdgeOfInk(const DecodedPng& png) {
  for (int x = 0; x < png.width; ++x) {
    bool ink = false, bottom = false;
    for (int y = 0; y < png.height; ++y) {
      if (png.at(x, y).a > 128) {
        ink = true;
        bottom = bottom || y > png.height * 3 / 4;
      }
    }
    if (ink) return LeftEdge{x, bottom};
  }
  return std::nullopt;
}

TEST(TextDirection, ANumberKeepsItsSignInFrontWhateverTheLayoutDirection) {
  for (const auto direction : {text::Direction::leftToRight, text::Direction::rightToLeft}) {
    SCOPED_TRACE(direction == text::Direction::rightToLeft ? "right to left" : "left to right");
    text::TextRequest request;
    request.text = "-2";
    request.font = {
        .size = 40, .weight = 700, .rounded = false, .monospacedDigits = false, .lineHeight = 48};
    request.alignment = text::TextAlignment::leading;
    request.direction = direction;
    DisplayList list;
    list.append(DrawText{request, {{0, 0}, {100, 48}}, {0, 0, 0, 1}});
    const auto edge = leftEdgeOfInk(DecodedPng(encodePng(list, {100, 48}, 1)));
    ASSERT_TRUE(edge.has_value());
    EXPECT_FALSE(edge->reachesBottom) << "the leftmost ink is the digit, not the minus sign";
  }
}

}  // namespace
}  // namespace render
