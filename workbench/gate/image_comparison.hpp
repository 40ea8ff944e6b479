#pragma once

// Two drawings compared pixel by pixel, exactly or within a perceptual tolerance.

#include <cstddef>
#include <optional>

#include "platform/render/image.hpp"

namespace host {

struct PixelComparison {
  bool sameSize = true;
  std::size_t pixels = 0;        // of the reference, or of the larger canvas when sizes differ
  std::size_t differing = 0;     // beyond the tolerance, and every pixel outside the other image
  double largestDifference = 0;  // ΔE00 of the pixels compared

  // At least `precision` (0 to 1) of the pixels match, at the same size.
  bool matches(double precision) const;
};

// A rectangle of pixels, as the gate's JSON and the report's zoom give the changed ones.
struct PixelBox {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

// A pixel matches when it is the same, when both are fully transparent (whatever their colour
// bytes), or when its ΔE00 (color_difference.hpp) is at most
// (1 - perceptualPrecision) * 100.
PixelComparison comparePixels(const render::Image& reference, const render::Image& actual,
                              double perceptualPrecision);

// The reference dimmed, with the pixels that do not match drawn over it in magenta; as large as
// both images, and outside either of them every pixel counts as changed.
render::Image differenceImage(const render::Image& reference, const render::Image& actual,
                              double perceptualPrecision);

// The smallest box that holds every pixel that does not match (on the canvas of both), or none
// when all match. Walks the images again: the report asks for it, the comparison does not.
std::optional<PixelBox> changedBounds(const render::Image& reference, const render::Image& actual,
                                      double perceptualPrecision);

// The part of `image` in `box`; what lies outside the image is transparent.
render::Image cropped(const render::Image& image, const PixelBox& box);

}  // namespace host
