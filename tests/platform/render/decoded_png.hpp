/*
 * Turns PNG bytes in memory into pixels that tests can compare and print. The constructor does all
 * the decoding and throws std::runtime_error with libpng's message on failure, so a constructed
 * DecodedPng is ready for at(). Pixel's channels are ints, which lets near subtract them without
 * wrapping.
 */
#pragma once

// Test helper: a PNG decoded to straight 8-bit RGBA with libpng's simplified reader.

#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace render::testing {

struct Pixel {
  int r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Pixel&, const Pixel&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Pixel& p) {
  return out << "rgba(" << p.r << "," << p.g << "," << p.b << "," << p.a << ")";
}

struct DecodedPng {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  explicit DecodedPng(const std::string& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
      throw std::runtime_error(std::string("not a PNG: ") + image.message);
    // Set between begin and finish so that libpng converts to it, and before PNG_IMAGE_SIZE, which
    // depends on the format.
    image.format = PNG_FORMAT_RGBA;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr))
      throw std::runtime_error(std::string("bad PNG: ") + image.message);
  }

  // Rows lie end to end without padding: in an image 6 wide, at(5, 3) starts at byte (3 * 6 + 5) *
  // 4 = 92. Coordinates are not checked.
  Pixel at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
  }
};

inline bool near(const Pixel& p, const Pixel& q, int tolerance) {
  return std::abs(p.r - q.r) <= tolerance && std::abs(p.g - q.g) <= tolerance &&
         std::abs(p.b - q.b) <= tolerance && std::abs(p.a - q.a) <= tolerance;
}

}  // namespace render::testing
