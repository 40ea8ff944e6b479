#pragma once

// PNG files from the pixels of a Cairo image surface.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/render/image.hpp"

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
// a blank medium widget at 3x is written in 3.3 ms where Cairo's own writer (level 6, adaptive
// filters) takes 40; a drawn widget's file is as small as Cairo's (52 KB), a blank one 8.5 KB
// instead of 2 (render_bench). Throws std::invalid_argument for an empty or malformed image,
// std::runtime_error when zlib fails.
std::string writePng(const PremultipliedPixels& pixels);

// Pixels Cairo drew into `image` (its rows packed, as ARGB32 words) made straight RGBA in
// place, exactly as writePng stores them: no second copy of the image is made.
void unpremultiplyInPlace(Image& image);

// The PNG of straight pixels, with the same settings: of pixels made straight in place, it is
// writePng(p) byte for byte.
std::string writePng(const Image& image);

// Any PNG as straight 8-bit RGBA; ours (8-bit RGBA, no colour chunks) inflated by libdeflate, in a
// quarter of libpng's time, the rest by libpng. Throws std::invalid_argument saying what is wrong
// for bytes that are not a whole PNG (cut short, a bad chunk, not a PNG at all), and for one wider
// or taller than the most given (or than Cairo draws) before taking memory for it: 59 bytes may
// declare 30000×30000 pixels, 3.6 GB.
Image readPng(std::string_view bytes, int mostWidth = 32767, int mostHeight = 32767);
// The same into `image`, reusing the memory it holds (a reference of a run's size decodes with no
// new page of memory); what it held is lost, also when it throws.
void readPng(std::string_view bytes, int mostWidth, int mostHeight, Image& image);

}  // namespace render
