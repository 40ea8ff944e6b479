#include "platform/render/cairo/png_writer.hpp"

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

void flush(png_structp) {}

void onError(png_structp png, png_const_charp message) {
  static_cast<Sink*>(png_get_error_ptr(png))->error = message;
  png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// Cairo's native-endian word to RGBA in memory order, for a clear or an opaque pixel.
constexpr std::uint32_t reordered(std::uint32_t p) {
  if constexpr (std::endian::native == std::endian::little) {
    return (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
  } else {
    return (p << 8) | (p >> 24);
  }
}

// Cairo's premultiplied words to straight RGBA bytes, rounding to nearest. A clear pixel is all
// zeros and an opaque one needs no division, so every pixel is first only reordered, four at a
// time, and the translucent ones (antialiased edges) are divided afterwards, in the rows that have
// any. Kept out of encode(): a function that calls setjmp keeps its variables in memory, which
// made this loop several times slower.
[[gnu::noinline]] void unpremultiplyRow(const std::uint32_t* __restrict in, int width,
                                        std::uint32_t* __restrict out) {
  using Four = std::uint32_t __attribute__((vector_size(16)));
  Four translucentLanes = {0, 0, 0, 0};
  int x = 0;
  for (; x + 4 <= width; x += 4) {
    Four p;
    std::memcpy(&p, in + x, sizeof p);
    translucentLanes |= (p >> 24) - 1 < 254;
    Four o;
    if constexpr (std::endian::native == std::endian::little) {
      o = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
    } else {
      o = (p << 8) | (p >> 24);
    }
    std::memcpy(out + x, &o, sizeof o);
  }
  bool translucent =
      translucentLanes[0] | translucentLanes[1] | translucentLanes[2] | translucentLanes[3];
  for (; x < width; ++x) {
    translucent |= (in[x] >> 24) - 1 < 254;
    out[x] = reordered(in[x]);
  }
  if (!translucent) return;
  for (x = 0; x < width; ++x) {
    const std::uint32_t p = in[x];
    const unsigned a = p >> 24;
    if (a == 0 || a == 255) continue;
    const auto straight = [a](unsigned c) {
      return static_cast<unsigned char>((c * 255 + a / 2) / a);
    };
    const unsigned char bytes[4] = {straight((p >> 16) & 0xFF), straight((p >> 8) & 0xFF),
                                    straight(p & 0xFF), static_cast<unsigned char>(a)};
    std::memcpy(&out[x], bytes, 4);
  }
}

// libpng reports errors by longjmp; nothing with a destructor lives between here and libpng's
// frames.
bool encode(png_structp png, png_infop info, const PremultipliedPixels& pixels,
            std::uint32_t* row) {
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
    unpremultiplyRow(reinterpret_cast<const std::uint32_t*>(base + static_cast<std::ptrdiff_t>(y) *
                                                                       pixels.strideBytes),
                     pixels.width, row);
    png_write_row(png, reinterpret_cast<png_const_bytep>(row));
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
  sink.bytes.reserve(static_cast<std::size_t>(pixels.width) * pixels.height / 4 + 1024);
  std::vector<std::uint32_t> row(static_cast<std::size_t>(pixels.width));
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
