/*
 * Encodes three solid frames as one animated PNG and lets headless Chromium decode it, so the
 * encoder is checked against an independent reader. The file travels as base64 inside a script,
 * which draws each decoded frame on a canvas and returns its duration and two corner pixels as
 * JSON. A page must be loaded before the script can run in it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/render/cairo/animated_png.hpp"
#include "platform/render/cairo/png_writer.hpp"
#include "tests/support/headless_chromium.hpp"

namespace render {
namespace {

using toval::testing_support::fileUrl;
using toval::testing_support::HeadlessChromium;

// Each pixel is 0xAARRGGBB in one 32-bit word, so a row is width * 4 bytes long.
std::string solidPng(int width, int height, std::uint32_t argb) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, argb);
  return writePng({pixels.data(), width, height, width * 4});
}

// Three bytes become four characters, and a short last group is padded: the single byte "M" gives
// "TQ==". Empty input gives an empty string.
std::string base64(const std::string& bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const auto byte = [&](std::size_t at) {
      // Going through unsigned char matters where char is signed: a byte such as 0x89 would
      // otherwise extend its sign over the other bytes of the chunk. Positions past the end count
      // as zero bits.
      return at < bytes.size() ? static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at]))
                               : 0u;
    };
    const std::uint32_t chunk = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
    text += kAlphabet[(chunk >> 18) & 63];
    text += kAlphabet[(chunk >> 12) & 63];
    text += i + 1 < bytes.size() ? kAlphabet[(chunk >> 6) & 63] : '=';
    text += i + 2 < bytes.size() ? kAlphabet[chunk & 63] : '=';
  }
  return text;
}

// The browser's own decoder finds every frame, shows each for its time, and clears around a
// smaller frame what the frame before it drew.
TEST(AnimatedPngInBrowserTest, ChromiumDecodesEveryFrame) {
  // The third frame covers only the top left quarter of the 6 by 4 image.
  const std::string file = animatedPng(
      {solidPng(6, 4, 0xFFFF0000), solidPng(6, 4, 0xFF00FF00), solidPng(3, 2, 0xFF0000FF)}, 0.5);
  // The process id keeps tests running at the same time from sharing a page.
  const std::filesystem::path page = std::filesystem::temp_directory_path() /
                                     ("toval-apng-" + std::to_string(::getpid()) + ".html");
  // The temporary stream is closed at the end of this statement, so the page is fully written
  // before the browser opens it.
  std::ofstream(page) << "<!doctype html><body>";
  HeadlessChromium browser;
  browser.load(fileUrl(page));
  // Base64 contains no quotes, so it cannot end the script's string early. The canvas is cleared
  // before each draw; otherwise old pixels could show through transparent parts of the next frame.
  const nlohmann::json frames = browser.evaluate(R"((async () => {
      const data = await (await fetch('data:image/png;base64,)" +
                                                 base64(file) + R"(')).arrayBuffer();
      const decoder = new ImageDecoder({data, type: 'image/png'});
      await decoder.tracks.ready;
      const track = decoder.tracks.selectedTrack;
      const canvas = new OffscreenCanvas(6, 4);
      const context = canvas.getContext('2d');
      const frames = [];
      for (let i = 0; i < track.frameCount; ++i) {
        const {image} = await decoder.decode({frameIndex: i});
        context.clearRect(0, 0, 6, 4);
        context.drawImage(image, 0, 0);
        frames.push({duration: image.duration,
                     topLeft: Array.from(context.getImageData(0, 0, 1, 1).data),
                     bottomRight: Array.from(context.getImageData(5, 3, 1, 1).data)});
        image.close();
      }
      return {animated: track.animated, repetitions: track.repetitionCount, frames};
    })())");
  std::filesystem::remove(page);

  EXPECT_TRUE(frames["animated"].get<bool>());
  EXPECT_EQ(frames["repetitions"], nlohmann::json(nullptr)) << "Infinity comes back as null";
  ASSERT_EQ(frames["frames"].size(), 3u);
  const std::vector<std::vector<int>> topLeft = {
      {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
  // The last frame does not reach this corner, so it must be transparent, not the green of the
  // frame before.
  const std::vector<std::vector<int>> bottomRight = {
      {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 0, 0}};
  for (std::size_t i = 0; i < 3; ++i) {
    const nlohmann::json& frame = frames["frames"][i];
    // Half a second per frame, as passed to the encoder.
    EXPECT_EQ(frame["duration"], 500000) << i;  // microseconds
    EXPECT_EQ(frame["topLeft"].get<std::vector<int>>(), topLeft[i]) << i;
    EXPECT_EQ(frame["bottomRight"].get<std::vector<int>>(), bottomRight[i]) << i;
  }
}

}  // namespace
}  // namespace render
