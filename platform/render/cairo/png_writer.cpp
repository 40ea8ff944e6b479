#include "platform/render/cairo/png_writer.hpp"

#include <libdeflate.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/render/cairo/row_deflate.hpp"

namespace render {

namespace {

// Cairo's native-endian word to RGBA in memory order, for a clear or an opaque pixel.
constexpr std::uint32_t reordered(std::uint32_t p) {
  if constexpr (std::endian::native == std::endian::little) {
    return (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
  } else {
    return (p << 8) | (p >> 24);
  }
}

// round(c * 255 / a) for a premultiplied channel c of alpha a, as (n * kReciprocal[a]) >> 32 with
// n = c * 255 + a / 2, with no division: exact for every n below 2^16, which every c and a give (a
// table test checks all of them).
constexpr auto kReciprocal = [] {
  std::array<std::uint64_t, 256> table{};
  for (std::uint64_t a = 1; a < 256; ++a) table[a] = 0xFFFFFFFFull / a + 1;
  return table;
}();

unsigned char straightened(unsigned c, unsigned a) {
  return static_cast<unsigned char>((std::uint64_t{c * 255 + a / 2} * kReciprocal[a]) >> 32);
}

// The RGBA bytes of premultiplied pixels, already in memory order, made straight where they are
// neither clear nor opaque (antialiased edges).
void straightenTranslucent(unsigned char* rgba, int width) {
  for (int x = 0; x < width; ++x, rgba += 4) {
    const unsigned a = rgba[3];
    if (a == 0 || a == 255) continue;
    rgba[0] = straightened(rgba[0], a);
    rgba[1] = straightened(rgba[1], a);
    rgba[2] = straightened(rgba[2], a);
  }
}

// Cairo's premultiplied words to straight RGBA bytes, rounding to nearest. A clear pixel is all
// zeros and an opaque one needs no division, so every pixel is reordered four at a time and only
// a group of four holding a translucent one (an antialiased edge) is straightened. `in` and `out`
// may be the same row: each group is read before it is written. Kept out of encode(): a function
// that calls setjmp keeps its variables in memory, which made this loop several times slower.
[[gnu::noinline]] void unpremultiplyRow(const std::uint32_t* in, int width, std::uint32_t* out) {
  using Four = std::uint32_t __attribute__((vector_size(16)));
  int x = 0;
  for (; x + 4 <= width; x += 4) {
    Four p;
    std::memcpy(&p, in + x, sizeof p);
    const Four translucent = (p >> 24) - 1 < 254;
    Four o;
    if constexpr (std::endian::native == std::endian::little) {
      o = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
    } else {
      o = (p << 8) | (p >> 24);
    }
    std::memcpy(out + x, &o, sizeof o);
    if (translucent[0] | translucent[1] | translucent[2] | translucent[3]) {
      straightenTranslucent(reinterpret_cast<unsigned char*>(out + x), 4);
    }
  }
  for (; x < width; ++x) {
    std::uint32_t p;
    std::memcpy(&p, in + x, sizeof p);
    p = reordered(p);
    std::memcpy(out + x, &p, sizeof p);
    straightenTranslucent(reinterpret_cast<unsigned char*>(out + x), 1);
  }
}

// The rows of an image, one at a time, in straight RGBA, written into the given row.
class RowSource {
 public:
  virtual ~RowSource() = default;
  virtual void copyRow(int y, unsigned char* out) = 0;
};

class UnpremultipliedRows final : public RowSource {
 public:
  explicit UnpremultipliedRows(const PremultipliedPixels& pixels) : pixels_(pixels) {}
  void copyRow(int y, unsigned char* out) override {
    const auto* base = reinterpret_cast<const unsigned char*>(pixels_.data);
    // Written through memcpy and bytes only, so the row may be any bytes.
    unpremultiplyRow(reinterpret_cast<const std::uint32_t*>(base + static_cast<std::ptrdiff_t>(y) *
                                                                       pixels_.strideBytes),
                     pixels_.width, reinterpret_cast<std::uint32_t*>(out));
  }

 private:
  const PremultipliedPixels& pixels_;
};

class StraightRows final : public RowSource {
 public:
  explicit StraightRows(const Image& image) : image_(image) {}
  void copyRow(int y, unsigned char* out) override {
    std::memcpy(out, image_.pixel(0, y), static_cast<std::size_t>(image_.width) * 4);
  }

 private:
  const Image& image_;
};

// Big-endian chunk fields.
void putWord(std::string& out, std::uint32_t v) {
  const char bytes[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                         static_cast<char>(v >> 8), static_cast<char>(v)};
  out.append(bytes, 4);
}

std::uint32_t word(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

void putChunk(std::string& out, const char type[4], const char* data, std::size_t length) {
  putWord(out, static_cast<std::uint32_t>(length));
  const std::size_t start = out.size();
  out.append(type, 4);
  out.append(data, length);
  putWord(out,
          static_cast<std::uint32_t>(libdeflate_crc32(0, out.data() + start, out.size() - start)));
}

constexpr std::array<unsigned char, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The rows with no filter in one IDAT written in place, deflated by RowDeflater, with libdeflate's
// checksums (its Adler-32 took 0.05 ms over a medium widget's rows, zlib's 0.77).
std::string written(int width, int height, RowSource& rows) {
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  std::string out;
  out.reserve(rowBytes * static_cast<std::size_t>(height) / 32 + 1024);
  out.append(reinterpret_cast<const char*>(kSignature.data()), kSignature.size());
  std::string header;
  putWord(header, static_cast<std::uint32_t>(width));
  putWord(header, static_cast<std::uint32_t>(height));
  header += std::string{8, 6, 0, 0, 0};  // 8-bit RGBA, deflate, adaptive filters, not interlaced
  putChunk(out, "IHDR", header.data(), header.size());

  const std::size_t idat = out.size();
  out.append(4, '\0');            // the length, once known
  out.append("IDAT\x78\x01", 6);  // a zlib stream's header: deflate, 32 KB window, fastest
  std::uint32_t adler = 1;
  std::vector<unsigned char> line(rowBytes + 1);  // the filter byte, 0, then the row
  RowDeflater deflater(line.size(), out);
  for (int y = 0; y < height; ++y) {
    rows.copyRow(y, line.data() + 1);
    adler = libdeflate_adler32(adler, line.data(), line.size());
    deflater.add(line.data(), line.size());
  }
  deflater.finish();
  putWord(out, adler);
  const std::size_t length = out.size() - idat - 8;
  for (int i = 0; i < 4; ++i) out[idat + i] = static_cast<char>(length >> (24 - 8 * i));
  putWord(out, static_cast<std::uint32_t>(libdeflate_crc32(0, out.data() + idat + 4, length + 4)));
  putChunk(out, "IEND", nullptr, 0);
  return out;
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
  for (int y = 0; y < image.height; ++y) {
    // Read and written only through memcpy and bytes, so the words may alias the bytes.
    auto* row = reinterpret_cast<std::uint32_t*>(image.rgba.data() +
                                                 static_cast<std::size_t>(y) * width * 4);
    unpremultiplyRow(row, image.width, row);
  }
}

bool straightensTo(const Image& drawn, const Image& straight) {
  if (drawn.width != straight.width || drawn.height != straight.height ||
      drawn.rgba.size() != straight.rgba.size())
    return false;
  // A row at a time into a buffer the cache holds, compared as it is made.
  std::vector<std::uint32_t> row(static_cast<std::size_t>(drawn.width));
  const std::size_t rowBytes = row.size() * 4;
  for (int y = 0; y < drawn.height; ++y) {
    const std::size_t at = static_cast<std::size_t>(y) * rowBytes;
    unpremultiplyRow(reinterpret_cast<const std::uint32_t*>(drawn.rgba.data() + at), drawn.width,
                     row.data());
    if (std::memcmp(row.data(), straight.rgba.data() + at, rowBytes) != 0) return false;
  }
  return true;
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

namespace {

// Cairo's limit on a side bounds what a reference can be, and what memory a header can ask for.
constexpr std::uint32_t kLargestSide = 32767;

std::invalid_argument badSize(std::uint32_t width, std::uint32_t height) {
  return std::invalid_argument("not a readable PNG (" + std::to_string(width) + "x" +
                               std::to_string(height) + " pixels)");
}

struct DecompressorDeleter {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

unsigned char paeth(unsigned char a, unsigned char b, unsigned char c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes each row's filter, moving the rows down over their filter bytes: row y's pixels end up
// at y * rowBytes, before where its filtered bytes began, so each byte is read before anything is
// written over it.
bool unfilter(unsigned char* data, std::size_t rowBytes, std::uint32_t height) {
  constexpr std::size_t bpp = 4;
  for (std::size_t y = 0; y < height; ++y) {
    const unsigned char* in = data + y * (rowBytes + 1);
    const unsigned char filter = *in++;
    unsigned char* out = data + y * rowBytes;
    const unsigned char* up = y > 0 ? out - rowBytes : nullptr;
    switch (filter) {
      case 0:
        std::memmove(out, in, rowBytes);
        break;
      case 1:
        for (std::size_t i = 0; i < rowBytes; ++i)
          out[i] = static_cast<unsigned char>(in[i] + (i >= bpp ? out[i - bpp] : 0));
        break;
      case 2:
        for (std::size_t i = 0; i < rowBytes; ++i)
          out[i] = static_cast<unsigned char>(in[i] + (up ? up[i] : 0));
        break;
      case 3:
        for (std::size_t i = 0; i < rowBytes; ++i) {
          const unsigned left = i >= bpp ? out[i - bpp] : 0, above = up ? up[i] : 0;
          out[i] = static_cast<unsigned char>(in[i] + (left + above) / 2);
        }
        break;
      case 4:
        for (std::size_t i = 0; i < rowBytes; ++i) {
          const unsigned char left = i >= bpp ? out[i - bpp] : 0, above = up ? up[i] : 0,
                              corner = up && i >= bpp ? up[i - bpp] : 0;
          out[i] = static_cast<unsigned char>(in[i] + paeth(left, above, corner));
        }
        break;
      default:
        return false;
    }
  }
  return true;
}

// The PNGs we write and record, 8-bit RGBA without interlacing or colour chunks, inflated whole
// by libdeflate: verify's reference of a medium widget decodes in a fraction of libpng's time
// (render_bench). Nothing for any other PNG, or one that is damaged: libpng reads those and says
// what is wrong. Decodes into `image`'s memory, reusing what it holds.
bool readOurPng(std::string_view bytes, std::uint32_t mostWidth, std::uint32_t mostHeight,
                Image& image) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  if (size < 8 + 25 || std::memcmp(p, kSignature.data(), 8) != 0) return false;
  // Ours have one IDAT, read where it lies; others' several are joined.
  std::string_view idat;
  std::string joined;
  std::uint32_t width = 0, height = 0;
  bool ended = false;
  for (std::size_t at = 8; at < size;) {
    if (size - at < 12) return false;
    const std::uint32_t length = word(p + at);
    if (length > size - at - 12) return false;
    const unsigned char* type = p + at + 4;
    const unsigned char* data = type + 4;
    if (word(data + length) != libdeflate_crc32(0, type, length + 4)) return false;
    const std::string_view name(reinterpret_cast<const char*>(type), 4);
    if (at == 8) {
      // 8-bit RGBA, deflate, standard filters, no interlace.
      if (name != "IHDR" || length != 13 || data[8] != 8 || data[9] != 6 || data[10] != 0 ||
          data[11] != 0 || data[12] != 0)
        return false;
      width = word(data);
      height = word(data + 4);
      if (width == 0 || height == 0 || width > mostWidth || height > mostHeight)
        throw badSize(width, height);
    } else if (name == "IDAT") {
      const std::string_view chunk(reinterpret_cast<const char*>(data), length);
      if (idat.empty()) {
        idat = chunk;
      } else {
        if (joined.empty()) joined = idat;
        joined += chunk;
        idat = joined;
      }
    } else if (name == "IEND") {
      ended = true;
      break;
    } else if (!(type[0] & 0x20) || name == "gAMA" || name == "cHRM" || name == "sRGB" ||
               name == "iCCP" || name == "sBIT" || name == "tRNS") {
      return false;  // critical, or changes the colours libpng gives
    }
    at += std::size_t{length} + 12;
  }
  if (!ended || idat.empty()) return false;
  const std::size_t rowBytes = std::size_t{width} * 4;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.rgba.resize((rowBytes + 1) * height);
  std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor(
      libdeflate_alloc_decompressor());
  if (!decompressor) throw std::runtime_error("render: libdeflate failed to start");
  // Exactly the rows' bytes, or it is not decoded here.
  if (libdeflate_zlib_decompress(decompressor.get(), idat.data(), idat.size(), image.rgba.data(),
                                 image.rgba.size(), nullptr) != LIBDEFLATE_SUCCESS)
    return false;
  if (!unfilter(image.rgba.data(), rowBytes, height)) return false;
  image.rgba.resize(rowBytes * height);
  return true;
}

}  // namespace

void readPng(std::string_view bytes, int mostWidth, int mostHeight, Image& image) {
  const auto most = [](int given) {
    return std::min(static_cast<std::uint32_t>(std::max(given, 0)), kLargestSide);
  };
  if (readOurPng(bytes, most(mostWidth), most(mostHeight), image)) return;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  const auto failed = [&png](const char* what) {
    std::string message = std::string("not a readable PNG (") + what + ": " + png.message + ")";
    png_image_free(&png);
    return std::invalid_argument(message);
  };
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) throw failed("header");
  png.format = PNG_FORMAT_RGBA;
  if (png.width == 0 || png.height == 0 || png.width > most(mostWidth) ||
      png.height > most(mostHeight)) {
    png_image_free(&png);
    throw badSize(png.width, png.height);
  }
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.rgba.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) throw failed("data");
  png_image_free(&png);
}

Image readPng(std::string_view bytes, int mostWidth, int mostHeight) {
  Image image;
  readPng(bytes, mostWidth, mostHeight, image);
  return image;
}

}  // namespace render
