/*
 * Compares small images built in memory and checks both the count of differing pixels and the
 * verdict drawn from it. The two tolerances act in turn: the perceptual one goes into
 * comparePixels and decides which pixels differ, then the precision goes into matches and decides
 * how many of those are allowed. Full transparency and unequal sizes are tested apart, as is the
 * picture that marks the differences.
 */
#include "workbench/gate/image_comparison.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "workbench/gate/color_difference.hpp"

namespace host {
namespace {

// Four bytes a pixel, row after row, all opaque.
render::Image filled(int width, int height, std::uint8_t grey) {
  render::Image image{width, height, {}};
  for (int i = 0; i < width * height; ++i)
    image.rgba.insert(image.rgba.end(), {grey, grey, grey, 255});
  return image;
}

void setGrey(render::Image& image, int x, int y, std::uint8_t grey) {
  // In an image 10 wide, pixel (9, 9) starts at byte (9 * 10 + 9) * 4 = 396. The alpha byte is
  // left alone.
  auto* p = image.rgba.data() + (static_cast<std::size_t>(y) * image.width + x) * 4;
  p[0] = p[1] = p[2] = grey;
}

// A 10 x 10 reference and an actual with 3 pixels one grey level lighter (ΔE00 about 0.4) and
// 1 pixel far lighter (ΔE00 about 13): what matches at each precision.
TEST(ComparePixels, CountsWhatTheTolerancesLeave) {
  const render::Image reference = filled(10, 10, 100);
  render::Image actual = reference;
  for (int x = 0; x < 3; ++x) setGrey(actual, x, 0, 101);
  setGrey(actual, 9, 9, 140);
  const std::uint8_t a[4] = {100, 100, 100, 255}, near[4] = {101, 101, 101, 255},
                     far[4] = {140, 140, 140, 255};
  // These two hold the chosen greys to their sides of the tolerances; if the colour formula moved
  // them, the table below would no longer test what its labels say.
  ASSERT_LT(pixelDifference(a, near), 1);
  ASSERT_GT(pixelDifference(a, far), 10);
  struct Case {
    const char* label;
    double precision, perceptual;
    std::size_t differing;
    bool matches;
  };
  // With 100 pixels and 4 differing, 96% lets 4 through but 97% only 3. A perceptual value of 0.99
  // allows a ΔE of 1, which forgives the three near pixels; 0.8 allows 20, which forgives the far
  // one too.
  const Case cases[] = {
      {"exact", 1, 1, 4, false},
      {"96% of pixels", 0.96, 1, 4, true},
      {"97% of pixels", 0.97, 1, 4, false},
      {"ΔE up to 1", 1, 0.99, 1, false},
      {"ΔE up to 1, 99% of pixels", 0.99, 0.99, 1, true},
      {"ΔE up to 20", 1, 0.8, 0, true},
  };
  for (const Case& c : cases) {
    const PixelComparison comparison = comparePixels(reference, actual, c.perceptual);
    EXPECT_EQ(comparison.differing, c.differing) << c.label;
    EXPECT_EQ(comparison.matches(c.precision), c.matches) << c.label;
  }
}

// Exact means what is seen: fully transparent pixels match whatever their colour bytes, and
// anything visible still counts, however faint.
TEST(ComparePixels, FullyTransparentPixelsMatchWhateverTheirColourBytes) {
  struct Case {
    const char* label;
    std::uint8_t reference[4], actual[4];
    std::size_t differing;
  };
  const Case cases[] = {
      {"both transparent, other colours", {0, 0, 0, 0}, {255, 12, 99, 0}, 0},
      {"both transparent, both coloured", {10, 20, 30, 0}, {30, 20, 10, 0}, 0},
      {"one barely visible", {0, 0, 0, 0}, {255, 12, 99, 1}, 1},
      {"same colour, other alpha", {40, 40, 40, 255}, {40, 40, 40, 254}, 1},
  };
  for (const Case& c : cases) {
    render::Image reference = filled(2, 1, 7), actual = filled(2, 1, 7);
    // Byte 4 starts the second pixel. The first stays equal in both images, so the count can come
    // only from the pair under test.
    std::copy(std::begin(c.reference), std::end(c.reference), reference.rgba.begin() + 4);
    std::copy(std::begin(c.actual), std::end(c.actual), actual.rgba.begin() + 4);
    const PixelComparison comparison = comparePixels(reference, actual, 1);
    EXPECT_EQ(comparison.differing, c.differing) << c.label;
    EXPECT_EQ(comparison.matches(1), c.differing == 0) << c.label;
  }
}

TEST(ComparePixels, AnotherSizeNeverMatchesAndItsExtraPixelsCount) {
  const render::Image reference = filled(4, 4, 50);
  const render::Image wider = filled(5, 4, 50);
  // Even with both tolerances at 0, the loosest, a size mismatch fails. The count covers the
  // larger area, 5 x 4 = 20, and the 4 differing pixels are the extra column.
  const PixelComparison comparison = comparePixels(reference, wider, 0);
  EXPECT_FALSE(comparison.sameSize);
  EXPECT_EQ(comparison.pixels, 20u);
  EXPECT_EQ(comparison.differing, 4u);
  EXPECT_FALSE(comparison.matches(0));

  // The picture takes the wider size, so the column that the reference lacks can be shown in the
  // highlight colour.
  const render::Image diff = differenceImage(reference, wider, 1);
  ASSERT_EQ(diff.width, 5);
  const std::uint8_t* extra = diff.pixel(4, 0);
  EXPECT_EQ((std::vector<int>{extra[0], extra[1], extra[2]}), (std::vector<int>{255, 0, 170}));
  const std::uint8_t* same = diff.pixel(0, 0);
  EXPECT_GT(same[0], 200);  // dimmed toward white, not highlighted
  EXPECT_EQ(same[0], same[1]);
}

}  // namespace
}  // namespace host
