/*
 * Checks that animatedPng joins still PNGs into one animation whose frames decode to the stills
 * they came from, and that it throws std::invalid_argument for frames it cannot combine. Stills
 * come from solidPng; the finished file goes to DecodedAnimation, which walks its chunks and
 * rebuilds a standalone PNG per frame. DecodedPng then turns both the still and the rebuilt frame
 * into RGBA for comparison. The small byte helpers below read and write the big-endian chunk
 * layout that this walk and rebuild rely on.
 */
#include "platform/render/cairo/animated_png.hpp"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "decoded_png.hpp"
#include "platform/render/cairo/png_writer.hpp"

namespace render {
namespace {

using testing::DecodedPng;
using testing::Pixel;

// Big-endian, as PNG stores its integers. The cast to unsigned char comes first because plain char
// may be signed: 0x89 would widen to 0xFFFFFF89 and spoil the higher bytes. Indexing checks no
// bounds, so at + 3 must lie inside the view.
std::uint32_t word(std::string_view bytes, std::size_t at) {
  return (std::uint32_t{static_cast<unsigned char>(bytes[at])} << 24) |
         (std::uint32_t{static_cast<unsigned char>(bytes[at + 1])} << 16) |
         (std::uint32_t{static_cast<unsigned char>(bytes[at + 2])} << 8) |
         std::uint32_t{static_cast<unsigned char>(bytes[at + 3])};
}

void putWord(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift);
}

// The length counts the data alone, while the checksum covers type and data together, which is why
// the two are joined first. With empty data, as for IEND, the length is 0 and the checksum runs
// over the four type letters.
void putChunk(std::string& out, std::string_view type, std::string_view data) {
  putWord(out, static_cast<std::uint32_t>(data.size()));
  const std::string body = std::string(type) + std::string(data);
  out += body;
  putWord(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                static_cast<uInt>(body.size()))));
}

// A solid image of one opaque colour (0xRRGGBB), written as the painter writes its PNGs.
std::string solidPng(int width, int height, std::uint32_t rgb) {
  // Alpha 0xFF makes premultiplied and straight colour the same, so rgb reaches the file
  // unchanged. The stride passed below is in bytes, four to a pixel.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0xFF000000 | rgb);
  return writePng({pixels.data(), width, height, width * 4});
}

struct Frame {
  std::uint32_t width, height, x, y;
  std::uint16_t delayNumerator, delayDenominator;
  int dispose, blend;
  std::string png;  // the frame alone, as a still PNG
};

// An APNG decoder for the test: checks every chunk's checksum and the sequence numbers, and turns
// each frame into a still PNG of its own that libpng decodes.
struct DecodedAnimation {
  std::uint32_t frameCount = 0, plays = 0;
  std::vector<Frame> frames;

  explicit DecodedAnimation(const std::string& file) {
    const std::string_view bytes(file);
    if (bytes.substr(0, 8) != std::string_view("\x89PNG\r\n\x1a\n", 8))
      throw std::runtime_error("no PNG signature");
    std::string header;
    std::uint32_t sequence = 0;
    bool ended = false;
    // Starts past the 8-byte signature. A chunk takes 12 + length bytes: 4 of length, 4 of type,
    // the data, and 4 of checksum.
    for (std::size_t at = 8; at < bytes.size();) {
      const std::uint32_t length = word(bytes, at);
      const std::string_view type = bytes.substr(at + 4, 4);
      const std::string_view data = bytes.substr(at + 8, length);
      const std::uint32_t stored = word(bytes, at + 8 + length);
      const auto* checked = reinterpret_cast<const Bytef*>(bytes.data() + at + 4);
      if (crc32(0, checked, length + 4) != stored)
        throw std::runtime_error("bad checksum on " + std::string(type));
      at += 12 + length;
      // Kept for the frames: their rebuilt headers take bit depth and colour type from it. PNG
      // puts IHDR first, so it is set before an fcTL needs it.
      if (type == "IHDR") header = std::string(data);
      if (type == "acTL") {
        frameCount = word(data, 0);
        plays = word(data, 4);
      }
      if (type == "fcTL" || type == "fdAT") {
        // fcTL and fdAT share one counter from 0, and IDAT has no number. With one data chunk a
        // frame, three frames run fcTL 0, IDAT, fcTL 1, fdAT 2, fcTL 3, fdAT 4.
        if (word(data, 0) != sequence++) throw std::runtime_error("sequence out of order");
      }
      if (type == "fcTL") {
        // Bytes 0 to 3 were the sequence number, so the size starts at 4 and the offset at 12. The
        // word at 20 packs two 16-bit halves, the delay's numerator in the upper one.
        frames.push_back({word(data, 4),
                          word(data, 8),
                          word(data, 12),
                          word(data, 16),
                          static_cast<std::uint16_t>(word(data, 20) >> 16),
                          static_cast<std::uint16_t>(word(data, 20)),
                          static_cast<unsigned char>(data[24]),
                          static_cast<unsigned char>(data[25]),
                          {}});
        std::string frameHeader = header;
        // The size fills the first 8 bytes of IHDR and bytes 4 to 11 of fcTL in the same byte
        // order, so it is copied raw. The rest of the header holds for the whole file.
        frameHeader.replace(0, 8, data.substr(4, 8));
        frames.back().png = std::string("\x89PNG\r\n\x1a\n", 8);
        putChunk(frames.back().png, "IHDR", frameHeader);
      }
      // An IDAT before the first fcTL is a default image outside the animation, so it is passed
      // over. Dropping the 4-byte sequence number from fdAT leaves what an IDAT would hold.
      if ((type == "IDAT" || type == "fdAT") && !frames.empty()) {
        putChunk(frames.back().png, "IDAT", type == "IDAT" ? data : data.substr(4));
      }
      if (type == "IEND") ended = true;
    }
    if (!ended) throw std::runtime_error("no IEND");
    // Done after the walk because a frame's data may span several chunks, and IEND has to follow
    // the last of them.
    for (Frame& frame : frames) putChunk(frame.png, "IEND", {});
  }
};

TEST(AnimatedPng, EveryFrameDecodesToItsOwnPixels) {
  const std::vector<std::string> stills = {solidPng(6, 4, 0xFF0000), solidPng(6, 4, 0x00FF00),
                                           solidPng(3, 2, 0x0000FF)};
  const std::string file = animatedPng(stills, 0.75);
  const DecodedAnimation animation(file);
  EXPECT_EQ(animation.frameCount, 3u);
  EXPECT_EQ(animation.plays, 0u);  // forever
  ASSERT_EQ(animation.frames.size(), 3u);
  const Pixel colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
  for (std::size_t i = 0; i < animation.frames.size(); ++i) {
    const Frame& frame = animation.frames[i];
    const DecodedPng still(stills[i]);
    const DecodedPng decoded(frame.png);
    EXPECT_EQ(decoded.width, still.width) << i;
    EXPECT_EQ(decoded.height, still.height) << i;
    EXPECT_EQ(decoded.rgba, still.rgba) << i;
    // The expected colour is stated outright, so a mistake that changed the still and the frame
    // alike would still show.
    EXPECT_EQ(decoded.at(decoded.width - 1, decoded.height - 1), colours[i]) << i;
    EXPECT_EQ(frame.x, 0u);
    EXPECT_EQ(frame.y, 0u);
    // Compared as a quotient, so 3/4 and 750/1000 both pass.
    EXPECT_EQ(double(frame.delayNumerator) / frame.delayDenominator, 0.75);
    EXPECT_EQ(frame.dispose, 1) << "a smaller frame must not show the one before around it";
    EXPECT_EQ(frame.blend, 0);
  }
  // A reader without animation shows the first frame.
  EXPECT_EQ(DecodedPng(file).rgba, DecodedPng(stills[0]).rgba);
}

TEST(AnimatedPng, RefusesFramesItCannotShow) {
  png_image gray{};
  gray.version = PNG_IMAGE_VERSION;
  gray.width = 2;
  gray.height = 2;
  gray.format = PNG_FORMAT_GRAY;
  const std::uint8_t grayPixels[4] = {0, 80, 160, 240};
  png_alloc_size_t size = 0;
  // With a null buffer libpng only reports the size it needs. The second call writes into a string
  // of that size.
  ASSERT_TRUE(png_image_write_to_memory(&gray, nullptr, &size, 0, grayPixels, 0, nullptr));
  std::string grayPng(size, '\0');
  ASSERT_TRUE(png_image_write_to_memory(&gray, grayPng.data(), &size, 0, grayPixels, 0, nullptr));
  const std::string small = solidPng(2, 2, 0x123456);
  // IEND takes the last 12 bytes of a PNG, so removing 20 also cuts 8 bytes off the chunk before
  // it.
  const std::string truncated = small.substr(0, small.size() - 20);

  struct Case {
    const char* label;
    std::vector<std::string> frames;
  };
  const Case cases[] = {
      {"no frame", {}},
      {"not a PNG", {small, "GIF89a"}},
      {"cut short", {truncated}},
      {"larger than the first", {small, solidPng(3, 2, 0)}},
      {"another colour type", {small, grayPng}},
  };
  for (const Case& c : cases) {
    EXPECT_THROW(animatedPng(c.frames, 1), std::invalid_argument) << c.label;
  }
}

}  // namespace
}  // namespace render
