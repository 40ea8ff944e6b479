#include "platform/render/cairo/png_writer.hpp"

#include <gtest/gtest.h>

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
  const int width = count, stridePixels = count + 3, height = count + 1;
  std::vector<std::uint32_t> data(static_cast<std::size_t>(stridePixels) * height, 0xFFFFFFFF);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      data[y * stridePixels + x] =
          y < count ? (x == y ? cases[y].premultiplied : 0u) : cases[x].premultiplied;
  const DecodedPng png(writePng({data.data(), width, height, stridePixels * 4}));
  ASSERT_EQ(png.width, width);
  ASSERT_EQ(png.height, height);
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(png.at(i, i), cases[i].straight) << cases[i].label << " alone";
    EXPECT_EQ(png.at((i + 1) % count, i), (Pixel{0, 0, 0, 0})) << cases[i].label << " alone";
    EXPECT_EQ(png.at(i, count), cases[i].straight) << cases[i].label << " in the shared row";
  }
}

TEST(WritePng, RefusesImagesWithNoPixels) {
  const std::uint32_t pixel = 0;
  struct Case {
    const char* label;
    PremultipliedPixels pixels;
  };
  const Case cases[] = {
      {"no data", {nullptr, 1, 1, 4}},
      {"zero width", {&pixel, 0, 1, 4}},
      {"negative height", {&pixel, 1, -1, 4}},
      {"stride shorter than a row", {&pixel, 2, 1, 4}},
  };
  for (const auto& c : cases) EXPECT_THROW(writePng(c.pixels), std::invalid_argument) << c.label;
}

}  // namespace
}  // namespace render
