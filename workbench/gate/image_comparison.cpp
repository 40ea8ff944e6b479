/*
 * Compares two RGBA images pixel by pixel, lined up at the top left corner and over the larger
 * width and height of the two. matchesAt alone decides whether a pixel matches: comparePixels
 * counts the ones it rejects, differenceImage paints them and changedBounds boxes them in, so the
 * three agree when given the same images and precision. cropped stands apart and copies a box out
 * of one image.
 */
#include "workbench/gate/image_comparison.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "workbench/gate/color_difference.hpp"

namespace host {
namespace {

// Tests the upper limits only; callers count x and y up from 0.
bool inside(const render::Image& image, int x, int y) {
  return x < image.width && y < image.height;
}

// Whether the pixel at (x, y) of both images matches; `difference` gets its ΔE00 when computed.
bool matchesAt(const render::Image& reference, const render::Image& actual, int x, int y,
               double tolerance, double& difference) {
  difference = 0;
  // Must come before the pixel reads. A pixel that only one image has is a mismatch, but with a
  // difference of 0, as there is nothing to compare it with.
  if (!inside(reference, x, y) || !inside(actual, x, y)) return false;
  const std::uint8_t* a = reference.pixel(x, y);
  const std::uint8_t* b = actual.pixel(x, y);
  if (std::memcmp(a, b, 4) == 0) return true;
  // A pixel no one can see: PNG optimisers rewrite the colour bytes of fully transparent pixels.
  if (a[3] == 0 && b[3] == 0) return true;
  difference = pixelDifference(a, b);
  // A tolerance of 0 asks for equal bytes, so a pixel with other bytes fails even if its computed
  // difference is 0.
  return tolerance > 0 && difference <= tolerance;
}

// A precision of 1 gives 0, and 0.98 gives about 2. Values above 1 are held at 0.
double toleranceOf(double perceptualPrecision) {
  return std::max(0.0, (1 - perceptualPrecision) * 100);
}

}  // namespace

// Different sizes fail whatever the precision. With 1000 pixels and a precision of 0.99, 5
// differing pixels pass (995 against 990) and 11 fail (989).
bool PixelComparison::matches(double precision) const {
  if (!sameSize) return false;
  if (differing == 0) return true;
  return static_cast<double>(pixels - differing) >= precision * static_cast<double>(pixels);
}

PixelComparison comparePixels(const render::Image& reference, const render::Image& actual,
                              double perceptualPrecision) {
  PixelComparison comparison;
  comparison.sameSize = reference.width == actual.width && reference.height == actual.height;
  const int width = std::max(reference.width, actual.width);
  const int height = std::max(reference.height, actual.height);
  comparison.pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // The size test matters here too: a 2 by 3 and a 3 by 2 image can hold the same bytes.
  if (comparison.sameSize && reference.rgba == actual.rgba) return comparison;
  const double tolerance = toleranceOf(perceptualPrecision);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double difference = 0;
      if (!matchesAt(reference, actual, x, y, tolerance, difference)) ++comparison.differing;
      // Includes pixels within the tolerance, so it can be above 0 when differing is 0.
      comparison.largestDifference = std::max(comparison.largestDifference, difference);
    }
  }
  return comparison;
}

render::Image differenceImage(const render::Image& reference, const render::Image& actual,
                              double perceptualPrecision) {
  const double tolerance = toleranceOf(perceptualPrecision);
  render::Image diff{
      std::max(reference.width, actual.width), std::max(reference.height, actual.height), {}};
  diff.rgba.resize(static_cast<std::size_t>(diff.width) * diff.height * 4);
  std::uint8_t* out = diff.rgba.data();
  for (int y = 0; y < diff.height; ++y) {
    // The step of out sits in the loop header so that it also happens after the continue below.
    for (int x = 0; x < diff.width; ++x, out += 4) {
      double difference = 0;
      if (!matchesAt(reference, actual, x, y, tolerance, difference)) {
        constexpr std::uint8_t kMagenta[4] = {255, 0, 170, 255};
        std::memcpy(out, kMagenta, 4);
        continue;
      }
      // The reference over white, three quarters of the way to white.
      const std::uint8_t* p = reference.pixel(x, y);
      // Both images have this pixel, or matchesAt would have returned false. An opaque channel of
      // 100 becomes 255 - 155 * 0.25 = 216.25, stored as 216; a fully transparent pixel comes out
      // white.
      const double alpha = p[3] / 255.0;
      for (int c = 0; c < 3; ++c) {
        const double over = p[c] * alpha + 255 * (1 - alpha);
        out[c] = static_cast<std::uint8_t>(std::lround(255 - (255 - over) * 0.25));
      }
      out[3] = 255;
    }
  }
  return diff;
}

std::optional<PixelBox> changedBounds(const render::Image& reference, const render::Image& actual,
                                      double perceptualPrecision) {
  const double tolerance = toleranceOf(perceptualPrecision);
  const int width = std::max(reference.width, actual.width);
  const int height = std::max(reference.height, actual.height);
  // Starts as an inside-out box, so the first mismatch sets all four edges and a right still at -1
  // means there was none.
  int left = width, top = height, right = -1, bottom = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double difference = 0;
      if (matchesAt(reference, actual, x, y, tolerance, difference)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return std::nullopt;
  // The edges are inclusive, hence the + 1: mismatches in columns 4 to 6 give a width of 3.
  return PixelBox{left, top, right - left + 1, bottom - top + 1};
}

render::Image cropped(const render::Image& image, const PixelBox& box) {
  render::Image part{std::max(box.width, 0), std::max(box.height, 0), {}};
  // Zero bytes are transparent black, which is what parts of the box beyond the image keep.
  part.rgba.assign(static_cast<std::size_t>(part.width) * part.height * 4, 0);
  for (int y = 0; y < part.height; ++y) {
    for (int x = 0; x < part.width; ++x) {
      // With box.x at -2, the first two columns are skipped and the third reads image column 0.
      const int sx = box.x + x, sy = box.y + y;
      if (sx < 0 || sy < 0 || sx >= image.width || sy >= image.height) continue;
      std::memcpy(&part.rgba[(static_cast<std::size_t>(y) * part.width + x) * 4],
                  image.pixel(sx, sy), 4);
    }
  }
  return part;
}

}  // namespace host
