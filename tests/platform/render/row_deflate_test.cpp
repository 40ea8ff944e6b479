#include "platform/render/cairo/row_deflate.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace render {
namespace {

using Bytes = std::vector<unsigned char>;

std::string deflated(const Bytes& bytes, std::size_t rowBytes, std::size_t piece) {
  std::string out;
  RowDeflater deflater(rowBytes, out);
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    deflater.add(bytes.data() + at, std::min(piece, bytes.size() - at));
  }
  deflater.finish();
  return out;
}

// What zlib's inflater makes of a raw deflate stream, or nothing when it refuses it or it does not
// end where the stream does.
std::optional<Bytes> inflated(const std::string& stream, std::size_t expected) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return std::nullopt;
  Bytes out(expected + 1);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int status = inflate(&z, Z_FINISH);
  const bool whole = status == Z_STREAM_END && z.avail_in == 0;
  out.resize(z.total_out);
  inflateEnd(&z);
  if (!whole) return std::nullopt;
  return out;
}

Bytes image(std::size_t rowBytes, std::size_t rows, auto&& byteAt) {
  Bytes bytes(rowBytes * rows);
  for (std::size_t y = 0; y < rows; ++y) {
    bytes[y * rowBytes] = 0;  // the filter byte
    for (std::size_t x = 1; x < rowBytes; ++x)
      bytes[y * rowBytes + x] = static_cast<unsigned char>(byteAt(x - 1, y));
  }
  return bytes;
}

// Every stream inflates to exactly its bytes, whatever they repeat, however they are handed over:
// blocks end every 32,768 symbols and the window slides every 64 KiB, so the larger cases cross
// both, and pieces of odd sizes split matches and rows.
TEST(RowDeflater, InflatesToExactlyItsBytes) {
  std::mt19937 random(7);
  const auto noise = [&](std::size_t, std::size_t) { return static_cast<unsigned char>(random()); };
  struct Case {
    const char* label;
    Bytes bytes;
    std::size_t rowBytes;
  };
  const Case cases[] = {
      {"nothing", {}, 5},
      {"one byte", {0}, 1},
      {"one clear pixel", Bytes(5, 0), 5},
      {"noise, every byte a literal", image(4001, 300, noise), 4001},
      {"one colour, rows of a widget", image(4057, 474, [](auto, auto) { return 200; }), 4057},
      {"a gradient across", image(4057, 200, [](auto x, auto) { return x / 37; }), 4057},
      {"a gradient down", image(4057, 200, [](auto, auto y) { return y; }), 4057},
      {"rows too far apart to reach",
       image(40001, 40, [](auto x, auto y) { return (x + y) % 11 == 0 ? 9 : 0; }), 40001},
      {"one pixel wide", image(5, 50000, [](auto, auto y) { return y * 7; }), 5},
      {"text-like: sparse marks on a plain ground",
       image(3001, 300,
             [&](auto x, auto y) {
               return (x * 13 + y * 7) % 97 < 3 ? static_cast<unsigned char>(random()) : 255;
             }),
       3001},
  };
  for (const Case& c : cases) {
    for (const std::size_t piece : {std::size_t{1} << 30, std::size_t{4097}, std::size_t{7}}) {
      if (piece == 7 && c.bytes.size() > 300'000) continue;
      const std::optional<Bytes> back =
          inflated(deflated(c.bytes, c.rowBytes, piece), c.bytes.size());
      ASSERT_TRUE(back.has_value()) << c.label << ", pieces of " << piece;
      EXPECT_TRUE(*back == c.bytes) << c.label << ", pieces of " << piece;
    }
  }
}

// What the encoder is for: a drawn widget's repeats cost next to nothing, and noise costs no more
// than Huffman coding of bytes.
TEST(RowDeflater, RepeatsCostLittleAndNoiseNoMoreThanItsBytes) {
  std::mt19937 random(3);
  const Bytes plain = image(4057, 474, [](auto, auto) { return 200; });
  EXPECT_LT(deflated(plain, 4057, plain.size()).size(), plain.size() / 100);
  const Bytes noise =
      image(4001, 100, [&](auto, auto) { return static_cast<unsigned char>(random()); });
  EXPECT_LT(deflated(noise, 4001, noise.size()).size(), noise.size() + noise.size() / 50);
}

}  // namespace
}  // namespace render
