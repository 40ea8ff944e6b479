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

// An 8-bit RGBA PNG with the colours un-premultiplied and no filter, deflated by RowDeflater
// (row_deflate.hpp): a drawn medium widget at 3x is written in 0.8 ms where zlib's fastest level
// took 2.1 and Cairo's own writer (level 6, adaptive filters) takes 14; its file is 49.6 KB
// against 51.9 and Cairo's 51.2; a blank one 0.27 ms and 11.2 KB, against 1.4 ms and 8.5 KB with
// zlib and 11.5 ms and 2 KB with Cairo's (render_bench). Throws std::invalid_argument for an
// empty or malformed image.
std::string writePng(const PremultipliedPixels& pixels);

// Pixels Cairo drew into `image` (its rows packed, as ARGB32 words) made straight RGBA in
// place, exactly as writePng stores them: no second copy of the image is made.
void unpremultiplyInPlace(Image& image);

// Whether pixels Cairo drew into `drawn` (as for unpremultiplyInPlace) are `straight`'s bytes once
// made straight; `drawn` is only read.
bool straightensTo(const Image& drawn, const Image& straight);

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
