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

// An 8-bit RGBA PNG with the colours un-premultiplied, at zlib's fastest level with no filter:
// a blank medium widget at 3x is written in 6.5 ms where Cairo's own writer (level 6, adaptive
// filters) takes 40; a drawn widget's file is as small as Cairo's (52 KB), a blank one 8.5 KB
// instead of 2 (render_bench). Throws std::invalid_argument for an empty or malformed image,
// std::runtime_error when libpng fails.
std::string writePng(const PremultipliedPixels& pixels);

}  // namespace render
