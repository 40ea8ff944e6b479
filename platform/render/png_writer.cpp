/*
 * Encodes premultiplied pixels as an in-memory PNG through libpng. writePng checks the image and
 * owns the buffers and libpng structs; encode converts and writes one row at a time through a
 * single reused buffer, while the callbacks put output bytes or an error message into a shared
 * Sink. A libpng error jumps back into encode, which returns false so that writePng can free the
 * structs before it throws.
 */
#include "platform/render/png_writer.hpp"

#include <png.h>
#include <zlib.h>

#include <bit>
#include <csetjmp>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace render {

namespace {

struct Sink {
  std::string bytes;
  std::string error;
};

void append(png_structp png, png_bytep data, png_size_t length) {
  static_cast<Sink*>(png_get_io_ptr(png))
      ->bytes.append(reinterpret_cast<const char*>(data), length);
}

// Nothing needs flushing, but with a null callback libpng would fall back to its own, which
// expects a FILE*.
void flush(png_structp) {}

// libpng requires that an error handler never return. The message is copied before the jump, as
// writePng reports it after the structs are destroyed.
void onError(png_structp png, png_const_charp message) {
  static_cast<Sink*>(png_get_error_ptr(png))->error = message;
  png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// Cairo's premultiplied words to straight RGBA bytes, rounding to nearest. Widget pixels are
// nearly all opaque or clear, so those skip the division.
void unpremultiplyRow(const std::uint32_t* in, int width, unsigned char* out) {
  for (int x = 0; x < width; ++x, out += 4) {
    const std::uint32_t p = in[x];
    const unsigned a = p >> 24;
    if (a == 0) {
      std::memset(out, 0, 4);
      continue;
    }
    unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    if (a != 255) {
      // Adding a / 2 rounds to nearest: r = 64 at a = 128 gives (16320 + 64) / 128 = 128. The
      // result fits a byte only while the colour does not exceed alpha, which premultiplied input
      // ensures.
      r = (r * 255 + a / 2) / a;
      g = (g * 255 + a / 2) / a;
      b = (b * 255 + a / 2) / a;
    }
    if constexpr (std::endian::native == std::endian::little) {
      // Little-endian memory holds the lowest byte first, so this word is stored as R, G, B, A in
      // one copy.
      const std::uint32_t rgba = (a << 24) | (b << 16) | (g << 8) | r;
      std::memcpy(out, &rgba, 4);
    } else {
      out[0] = static_cast<unsigned char>(r);
      out[1] = static_cast<unsigned char>(g);
      out[2] = static_cast<unsigned char>(b);
      out[3] = static_cast<unsigned char>(a);
    }
  }
}

// libpng reports errors by longjmp; nothing with a destructor lives between here and libpng's
// frames.
bool encode(png_structp png, png_infop info, const PremultipliedPixels& pixels,
            unsigned char* row) {
  // An error in the calls below returns here a second time with a nonzero value. The row buffer
  // belongs to the caller, so the jump skips no destructor and the buffer is still freed.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(pixels.width),
               static_cast<png_uint_32>(pixels.height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, Z_BEST_SPEED);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_buffer_size(png, 1 << 16);
  png_write_info(png, info);
  const auto* base = reinterpret_cast<const unsigned char*>(pixels.data);
  for (int y = 0; y < pixels.height; ++y) {
    // Rows are located by byte offset, since the stride may be larger than width * 4.
    unpremultiplyRow(reinterpret_cast<const std::uint32_t*>(base + static_cast<std::ptrdiff_t>(y) *
                                                                       pixels.strideBytes),
                     pixels.width, row);
    png_write_row(png, row);
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

std::string writePng(const PremultipliedPixels& pixels) {
  if (!pixels.data || pixels.width <= 0 || pixels.height <= 0 ||
      pixels.strideBytes < pixels.width * 4)
    throw std::invalid_argument("render: a PNG needs at least one pixel and a stride of " +
                                std::to_string(pixels.width) + " * 4 bytes, got " +
                                std::to_string(pixels.width) + "x" + std::to_string(pixels.height) +
                                " with stride " + std::to_string(pixels.strideBytes));
  Sink sink;
  // A starting guess of one byte per four pixels, to save reallocations; the string still grows
  // past it when needed.
  sink.bytes.reserve(static_cast<std::size_t>(pixels.width) * pixels.height / 4 + 1024);
  std::vector<unsigned char> row(static_cast<std::size_t>(pixels.width) * 4);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, onError, onWarning);
  if (!png) throw std::runtime_error("render: libpng failed to start");
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error("render: libpng failed to start");
  }
  png_set_write_fn(png, &sink, append, flush);
  const bool written = encode(png, info, pixels, row.data());
  png_destroy_write_struct(&png, &info);
  if (!written) throw std::runtime_error("render: libpng failed: " + sink.error);
  return std::move(sink.bytes);
}

}  // namespace render
