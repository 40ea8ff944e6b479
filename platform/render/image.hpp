#pragma once

// Pixels as a PNG file holds them, for comparing drawings before any encoding.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace render {

// Straight (not premultiplied) 8-bit RGBA, four bytes a pixel, rows packed top to bottom.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  const std::uint8_t* pixel(int x, int y) const {
    return rgba.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                          static_cast<std::size_t>(x)) *
                             4;
  }
  friend bool operator==(const Image&, const Image&) = default;
};

}  // namespace render
