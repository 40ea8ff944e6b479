#include "platform/render/cairo/png_writer.hpp"

#include <png.h>
#include <zlib.h>

#include <algorithm>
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

// The rows of an image, one at a time, in straight RGBA.
class RowSource {
 public:
  virtual ~RowSource() = default;
  virtual const unsigned char* row(int y) = 0;
};

class UnpremultipliedRows final : public RowSource {
 public:
  explicit UnpremultipliedRows(const PremultipliedPixels& pixels)
      : pixels_(pixels), row_(static_cast<std::size_t>(pixels.width)) {}
  const unsigned char* row(int y) override {
    const auto* base = reinterpret_cast<const unsigned char*>(pixels_.data);
    unpremultiplyRow(reinterpret_cast<const std::uint32_t*>(base + static_cast<std::ptrdiff_t>(y) *
                                                                       pixels_.strideBytes),
                     pixels_.width, row_.data());
    return reinterpret_cast<const unsigned char*>(row_.data());
  }

 private:
  const PremultipliedPixels& pixels_;
  std::vector<std::uint32_t> row_;
};

class StraightRows final : public RowSource {
 public:
  explicit StraightRows(const Image& image) : image_(image) {}
  const unsigned char* row(int y) override { return image_.pixel(0, y); }

 private:
  const Image& image_;
};

// libpng reports errors by longjmp; nothing with a destructor lives between here and libpng's
// frames.
bool encode(png_structp png, png_infop info, int width, int height, RowSource& rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, Z_BEST_SPEED);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_buffer_size(png, 1 << 16);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, rows.row(y));
  png_write_end(png, info);
  return true;
}

std::string written(int width, int height, RowSource& rows) {
  Sink sink;
  sink.bytes.reserve(static_cast<std::size_t>(width) * height / 4 + 1024);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, onError, onWarning);
  if (!png) throw std::runtime_error("render: libpng failed to start");
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error("render: libpng failed to start");
  }
  png_set_write_fn(png, &sink, append, flush);
  const bool done = encode(png, info, width, height, rows);
  png_destroy_write_struct(&png, &info);
  if (!done) throw std::runtime_error("render: libpng failed: " + sink.error);
  return std::move(sink.bytes);
}

void checkPixels(const PremultipliedPixels& pixels) {
  if (!pixels.data || pixels.width <= 0 || pixels.height <= 0 ||
      pixels.strideBytes < pixels.width * 4)
    throw std::invalid_argument("render: a PNG needs at least one pixel and a stride of " +
                                std::to_string(pixels.width) + " * 4 bytes, got " +
                                std::to_string(pixels.width) + "x" + std::to_string(pixels.height) +
                                " with stride " + std::to_string(pixels.strideBytes));
}

}  // namespace

std::string writePng(const PremultipliedPixels& pixels) {
  checkPixels(pixels);
  UnpremultipliedRows rows(pixels);
  return written(pixels.width, pixels.height, rows);
}

void unpremultiplyInPlace(Image& image) {
  const auto width = static_cast<std::size_t>(image.width);
  std::vector<std::uint32_t> drawn(width);
  for (int y = 0; y < image.height; ++y) {
    std::uint8_t* row = image.rgba.data() + static_cast<std::size_t>(y) * width * 4;
    std::memcpy(drawn.data(), row, width * 4);
    std::uint32_t straight[64];
    // In runs, so that the row is written only after it is read.
    for (std::size_t x = 0; x < width; x += 64) {
      const std::size_t run = std::min<std::size_t>(64, width - x);
      unpremultiplyRow(drawn.data() + x, static_cast<int>(run), straight);
      std::memcpy(row + x * 4, straight, run * 4);
    }
  }
}

std::string writePng(const Image& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
    throw std::invalid_argument("render: a PNG needs at least one pixel and four bytes each, got " +
                                std::to_string(image.width) + "x" + std::to_string(image.height) +
                                " with " + std::to_string(image.rgba.size()) + " bytes");
  StraightRows rows(image);
  return written(image.width, image.height, rows);
}

Image readPng(std::string_view bytes, int mostWidth, int mostHeight) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  const auto failed = [&png](const char* what) {
    std::string message = std::string("not a readable PNG (") + what + ": " + png.message + ")";
    png_image_free(&png);
    return std::invalid_argument(message);
  };
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) throw failed("header");
  png.format = PNG_FORMAT_RGBA;
  // Cairo's limit on a side bounds what a reference can be, and what memory a header can ask for.
  constexpr png_uint_32 kLargestSide = 32767;
  const auto most = [&](int given) {
    return std::min(static_cast<png_uint_32>(std::max(given, 0)), kLargestSide);
  };
  if (png.width == 0 || png.height == 0 || png.width > most(mostWidth) ||
      png.height > most(mostHeight)) {
    png_image_free(&png);
    throw std::invalid_argument("not a readable PNG (" + std::to_string(png.width) + "x" +
                                std::to_string(png.height) + " pixels)");
  }
  Image image{static_cast<int>(png.width), static_cast<int>(png.height), {}};
  image.rgba.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) throw failed("data");
  png_image_free(&png);
  return image;
}

}  // namespace render
