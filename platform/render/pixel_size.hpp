#pragma once

// The pixels a surface of a size in points takes at a scale: round(points * scale) on each side.

#include "platform/foundation/geometry.hpp"

namespace render {

struct PixelSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// Throws std::invalid_argument for a scale that is not a positive number and for a side of no
// pixel or of more than 32767 (Cairo's limit).
PixelSize pixelSize(foundation::Size points, double scale);

}  // namespace render
