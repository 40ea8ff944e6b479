#pragma once

// PNG files from the pixels of a Cairo image surface.

#include <cstdint>
#include <string>

namespace render {

// Cairo's ARGB32 layout: one native-endian 32-bit word per pixel, alpha in the top byte and the
// colours premultiplied by it; rows `strideBytes` apart.
struct PremultipliedPixels {
  const std::uint32_t* data = nullptr;
  int width = 0;
  int height = 0;
  int strideBytes = 0;
};

// An 8-bit RGBA PNG with the colours un-premultiplied. zlib's fastest level with no filter: on a
// medium widget at 3x it writes in a fraction of the time of Cairo's own writer at its defaults,
// for a file under twice the size (render_bench has the figures). Throws std::invalid_argument for
// an empty or malformed image, std::runtime_error when libpng fails.
std::string writePng(const PremultipliedPixels& pixels);

}  // namespace render
