#include "platform/render/cairo/png_writer.hpp"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <string>
#include <vector>

#include "decoded_png.hpp"

namespace render {
namespace {

using testing::DecodedPng;
using testing::Pixel;

TEST(WritePng, UnpremultipliesEveryPixel) {
  struct Case {
    const char* label;
    std::uint32_t premultiplied;  // 0xAARRGGBB
    Pixel straight;
  };
  // A straight channel is c * 255 / alpha, rounded to nearest. In the last case alpha is 64: 16
  // gives 63.75, so 64; 32 gives 127.5, so 128; 48 gives 191.25, so 191. Alpha 0 would divide by
  // zero and is expected as all zeros.
  const Case cases[] = {
      {"transparent", 0x00000000, {0, 0, 0, 0}},
      {"opaque", 0xFF3366CC, {0x33, 0x66, 0xCC, 255}},
      {"half white", 0x80808080, {255, 255, 255, 128}},
      {"half red rounds to nearest", 0x80400000, {128, 0, 0, 128}},  // 64 * 255 / 128 = 127.5
      {"faint", 0x01010000, {255, 0, 0, 1}},
      {"faint, rounding down", 0x03010000, {85, 0, 0, 3}},
      {"dark translucent", 0x40102030, {64, 128, 191, 64}},
  };
  // Each case once in a row of its own (beside clear pixels) and all together in one row, so that
  // every case passes through both the four-pixel steps and the single-pixel tail, in rows with and
  // without translucent pixels; padding past each row must not be read as pixels.
  const int count = static_cast<int>(std::size(cases));
  // Seven cases make rows of seven pixels: one step of four and a tail of three. Rows are ten
  // pixels apart in memory, and the three spare ones keep the opaque white fill, which would show
  // up if they were read.
  const int width = count, stridePixels = count + 3, height = count + 1;
  std::vector<std::uint32_t> data(static_cast<std::size_t>(stridePixels) * height, 0xFFFFFFFF);
  // The first seven rows have their case on the diagonal, so it appears at a different column each
  // time. The eighth row holds all the cases side by side.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      data[y * stridePixels + x] =
          y < count ? (x == y ? cases[y].premultiplied : 0u) : cases[x].premultiplied;
  const DecodedPng png(writePng({data.data(), width, height, stridePixels * 4}));
  ASSERT_EQ(png.width, width);
  ASSERT_EQ(png.height, height);
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(png.at(i, i), cases[i].straight) << cases[i].label << " alone";
    // The neighbour to the right, wrapping to column 0 for the last case, must stay clear: a
    // translucent pixel may not affect those converted with it.
    EXPECT_EQ(png.at((i + 1) % count, i), (Pixel{0, 0, 0, 0})) << cases[i].label << " alone";
    EXPECT_EQ(png.at(i, count), cases[i].straight) << cases[i].label << " in the shared row";
  }
}

// Every colour value under every alpha, straightened in place as the gate compares them and
// through the rows writePng encodes: both must round c * 255 / a to nearest exactly as dividing
// does.
TEST(WritePng, StraightensEveryColourUnderEveryAlphaAsDividingDoes) {
  Image image{256, 256, {}};
  std::vector<std::uint32_t> premultiplied(256 * 256);
  for (std::uint32_t a = 0; a < 256; ++a) {
    for (std::uint32_t c = 0; c < 256; ++c) {
      const std::uint32_t word = a << 24 | c << 16 | (c / 2) << 8 | (255 - c);
      premultiplied[a * 256 + c] = word;
      const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&word);
      image.rgba.insert(image.rgba.end(), bytes, bytes + 4);
    }
  }
  unpremultiplyInPlace(image);
  const DecodedPng png(writePng({premultiplied.data(), 256, 256, 256 * 4}));
  const auto straight = [](std::uint32_t channel, std::uint32_t a) -> std::uint8_t {
    if (a == 0 || a == 255) return static_cast<std::uint8_t>(channel);
    return static_cast<std::uint8_t>((channel * 255 + a / 2) / a);
  };
  int wrong = 0;
  for (std::uint32_t a = 0; a < 256; ++a) {
    for (std::uint32_t c = 0; c < 256; ++c) {
      const Pixel expected{straight(c, a), straight(c / 2, a), straight(255 - c, a),
                           static_cast<std::uint8_t>(a)};
      const std::uint8_t* in = image.pixel(static_cast<int>(c), static_cast<int>(a));
      const Pixel inPlace{in[0], in[1], in[2], in[3]};
      const Pixel encoded = png.at(static_cast<int>(c), static_cast<int>(a));
      if ((inPlace != expected || encoded != expected) && ++wrong <= 5) {
        ADD_FAILURE() << "colour " << c << " under alpha " << a;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(WritePng, RefusesImagesWithNoPixels) {
  const std::uint32_t pixel = 0;
  struct Case {
    const char* label;
    PremultipliedPixels pixels;
  };
  // Each case breaks one condition and keeps the others valid. In the last, two pixels need 8
  // bytes but the stride gives 4.
  const Case cases[] = {
      {"no data", {nullptr, 1, 1, 4}},
      {"zero width", {&pixel, 0, 1, 4}},
      {"negative height", {&pixel, 1, -1, 4}},
      {"stride shorter than a row", {&pixel, 2, 1, 4}},
  };
  for (const auto& c : cases) EXPECT_THROW(writePng(c.pixels), std::invalid_argument) << c.label;
}

// A PNG as another writer makes it: libpng with one filter (or its adaptive choice), a colour
// type, a bit depth and interlacing of the case's.
struct Written {
  int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  int filters = PNG_FILTER_NONE;
  int bitDepth = 8;
  int interlace = PNG_INTERLACE_NONE;
};

std::string writtenByLibpng(const Written& how, int width, int height) {
  const int channels = how.colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                       : how.colorType == PNG_COLOR_TYPE_RGB     ? 3
                                                                 : 1;
  // Only whole-byte depths work here: 8 gives 1 and 16 gives 2, while a depth below 8 would give 0
  // and leave the rows empty.
  const int bytesPerSample = how.bitDepth / 8;
  std::vector<std::vector<png_byte>> rows(height);
  // A fixed pattern that changes along and across rows, so filters have differences to store. Byte
  // 2 of row 3 is 74 + 273 + 6 * 29 = 521, and its low eight bits are 9.
  for (int y = 0; y < height; ++y)
    for (int i = 0; i < width * channels * bytesPerSample; ++i)
      rows[y].push_back(static_cast<png_byte>((i * 37 + y * 91 + (i * y) % 7 * 29) & 0xFF));
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, so this must be set before the calls that can
  // fail. The structures are freed before the throw because no destructor owns them.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng failed to write the fixture");
  }
  // Sends the output to the string instead of a file. libpng hands the pointer back through
  // png_get_io_ptr and may call the function many times, so each piece is appended.
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t length) {
        static_cast<std::string*>(png_get_io_ptr(p))
            ->append(reinterpret_cast<const char*>(data), length);
      },
      nullptr);
  png_set_IHDR(png, info, width, height, how.bitDepth, how.colorType, how.interlace,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The palette must be set before png_write_info writes the header chunks. It has all 256 entries
  // because the pattern can produce any byte as an index.
  if (how.colorType == PNG_COLOR_TYPE_PALETTE) {
    png_color palette[256];
    for (int i = 0; i < 256; ++i)
      palette[i] = {static_cast<png_byte>(i), static_cast<png_byte>(255 - i),
                    static_cast<png_byte>(i * 3)};
    png_set_PLTE(png, info, palette, 256);
  }
  png_set_filter(png, PNG_FILTER_TYPE_BASE, how.filters);
  png_write_info(png, info);
  // png_write_image wants one pointer per row and makes the interlace passes itself, which
  // png_write_row would leave to the caller.
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Every filter reversed alike whatever reads the file: ours, and the forms ours leaves to libpng.
TEST(ReadPng, GivesThePixelsLibpngGives) {
  struct Case {
    const char* label;
    Written how;
  };
  const Case cases[] = {
      {"no filter", {}},
      {"sub", {.filters = PNG_FILTER_SUB}},
      {"up", {.filters = PNG_FILTER_UP}},
      {"average", {.filters = PNG_FILTER_AVG}},
      {"Paeth", {.filters = PNG_FILTER_PAETH}},
      {"adaptive, rows of each filter", {.filters = PNG_ALL_FILTERS}},
      {"RGB", {.colorType = PNG_COLOR_TYPE_RGB, .filters = PNG_ALL_FILTERS}},
      {"grey", {.colorType = PNG_COLOR_TYPE_GRAY, .filters = PNG_FILTER_PAETH}},
      {"palette", {.colorType = PNG_COLOR_TYPE_PALETTE}},
      {"16 bits a sample", {.filters = PNG_FILTER_AVG, .bitDepth = 16}},
      {"interlaced", {.filters = PNG_FILTER_PAETH, .interlace = PNG_INTERLACE_ADAM7}},
  };
  for (const auto& c : cases) {
    // Odd sizes, so that no row is a whole number of words and Adam7's passes are uneven.
    const std::string file = writtenByLibpng(c.how, 13, 9);
    const DecodedPng expected(file);
    const Image image = readPng(file);
    EXPECT_EQ(image.width, 13) << c.label;
    EXPECT_EQ(image.height, 9) << c.label;
    EXPECT_TRUE(image.rgba == expected.rgba) << c.label;
  }
}

// Decoding into an image that held a larger one leaves only the new one, in ours and libpng's way.
TEST(ReadPng, IntoAnImageThatHeldAnotherLeavesOnlyTheNewOne) {
  for (const Written how : {Written{}, Written{.filters = PNG_FILTER_PAETH}}) {
    Image image = readPng(writtenByLibpng(how, 40, 30));
    const std::string file = writtenByLibpng(how, 13, 9);
    readPng(file, 32767, 32767, image);
    EXPECT_EQ(image.width, 13);
    EXPECT_EQ(image.height, 9);
    EXPECT_TRUE(image.rgba == DecodedPng(file).rgba);
  }
}

TEST(ReadPng, RefusesSidesCairoCannotDraw) {
  const std::string png = writePng(Image{2, 2, std::vector<std::uint8_t>(16, 200)});
  // Rewrites width at byte 16 and height at byte 20, then the header's checksum at 29, taken over
  // 17 bytes from 12: four of type and 13 of data. With a stale checksum the file could be refused
  // for that and not for its size.
  const auto withSize = [&](std::uint32_t width, std::uint32_t height) {
    std::string sized = png;
    const std::uint32_t words[2] = {width, height};
    for (int w = 0; w < 2; ++w)
      for (int i = 0; i < 4; ++i)
        sized[16 + 4 * w + i] = static_cast<char>(words[w] >> (24 - 8 * i));
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(sized.data() + 12), 17);
    for (int i = 0; i < 4; ++i) sized[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    return sized;
  };
  struct Case {
    const char* label;
    std::uint32_t width, height;
  };
  // 32768 is one more than Cairo's largest side. In the last case the pixel bytes come to 2^31 *
  // 2^31 * 4 = 2^64, which wraps to 0 in 64 bits, so a check on the product alone would miss it.
  const Case cases[] = {{"too wide", 32768, 2},
                        {"too tall", 2, 40000},
                        {"no width", 0, 2},
                        {"huge", 1u << 31, 1u << 31}};
  for (const auto& c : cases)
    EXPECT_THROW(readPng(withSize(c.width, c.height)), std::invalid_argument) << c.label;
  // Patching in the true size must leave a readable file, which shows that the refusals above come
  // from the sizes and not from the patching.
  EXPECT_EQ(readPng(withSize(2, 2)).rgba, std::vector<std::uint8_t>(16, 200));
}

// The gate decodes a reference only as large as its drawing: past that, a PNG is refused before
// memory is taken for its pixels, on either reader's path.
TEST(ReadPng, TakesNoMoreThanTheMostItIsGiven) {
  const std::string ours = writePng(Image{13, 9, std::vector<std::uint8_t>(13 * 9 * 4, 200)});
  const std::string libpngs =
      writtenByLibpng({.colorType = PNG_COLOR_TYPE_RGB, .filters = PNG_ALL_FILTERS}, 13, 9);
  struct Case {
    int mostWidth, mostHeight;
    bool reads;
  };
  // The limits are inclusive: 13 by 9 still reads, and one less on either side refuses. A limit of
  // -1 must refuse as well; converted to unsigned it would become huge and let the file through.
  const Case cases[] = {{13, 9, true}, {12, 9, false},     {13, 8, false},
                        {0, 0, false}, {-1, 40000, false}, {40000, 40000, true}};
  for (const auto& [reader, file] : {std::pair{"ours", &ours}, std::pair{"libpng's", &libpngs}}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(reader) + " " + std::to_string(c.mostWidth) + "x" +
                   std::to_string(c.mostHeight));
      if (c.reads) {
        EXPECT_EQ(readPng(*file, c.mostWidth, c.mostHeight).width, 13);
      } else {
        EXPECT_THROW(readPng(*file, c.mostWidth, c.mostHeight), std::invalid_argument);
      }
    }
  }
}

}  // namespace
}  // namespace render
