#pragma once

// A PNG that declares a size and holds almost nothing: its header, a few bytes of image data and
// its end, each chunk with its right CRC, so that a reader takes it for a PNG of that size until
// it decodes the pixels. 30000×30000 pixels in 59 bytes.

#include <array>
#include <cstdint>
#include <string>

namespace toval_test {

inline std::string declaredPng(std::uint32_t width, std::uint32_t height) {
  const auto crc32 = [](const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (const char c : bytes) {
      crc ^= static_cast<unsigned char>(c);
      for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
  };
  const auto word = [](std::uint32_t value) {
    std::string bytes;
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(value >> shift & 0xFF);
    return bytes;
  };
  const auto chunk = [&](const std::string& type, const std::string& data) {
    return word(static_cast<std::uint32_t>(data.size())) + type + data + word(crc32(type + data));
  };
  // 8-bit RGBA, not interlaced; the image data is the start of a zlib stream, cut short.
  const std::string header = word(width) + word(height) + std::string("\x08\x06\0\0\0", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) +
         chunk("IDAT", std::string("\x78\x01", 2)) + chunk("IEND", "");
}

}  // namespace toval_test
