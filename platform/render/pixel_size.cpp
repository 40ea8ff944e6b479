/*
 * Turns a size in points and a scale into whole pixel dimensions, refusing with an exception
 * whatever falls outside the permitted range.
 */
#include "platform/render/pixel_size.hpp"

#include <cmath>
#include <stdexcept>
#include <string>

namespace render {

namespace {

constexpr double kMostPixels = 32767;  // Cairo's limit on a side

std::string describe(foundation::Size size) {
  return std::to_string(size.width) + " x " + std::to_string(size.height);
}

}  // namespace

PixelSize pixelSize(foundation::Size points, double scale) {
  if (!std::isfinite(scale) || scale <= 0)
    throw std::invalid_argument("render: scale must be a positive number, got " +
                                std::to_string(scale));
  for (const double side : {points.width, points.height}) {
    const double pixels = std::round(side * scale);
    // Tested after rounding, so 0.5 points at scale 1 passes as one pixel while 0.4 throws.
    if (!std::isfinite(pixels) || pixels < 1 || pixels > kMostPixels)
      throw std::invalid_argument("render: a " + describe(points) + " point surface at scale " +
                                  std::to_string(scale) + " is not 1 to 32767 pixels on a side");
  }
  // The loop has bounded both products, so neither the rounding nor the narrowing to int can
  // overflow.
  return {static_cast<int>(std::lround(points.width * scale)),
          static_cast<int>(std::lround(points.height * scale))};
}

}  // namespace render
