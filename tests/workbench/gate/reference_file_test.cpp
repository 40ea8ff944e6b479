/*
 * Builds PNG openings byte by byte and checks, case by case, that declaredPngSize gives the
 * declared width and height, or nullopt for a damaged start.
 */
#include "workbench/gate/reference_file.hpp"

#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

// A PNG's signature and IHDR chunk of the given size (CRC not checked here), and nothing else.
std::string header(std::uint32_t width, std::uint32_t height) {
  // The explicit 16 keeps the embedded NULs, at which a plain C string would end.
  std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (const std::uint32_t value : {width, height}) {
    // Big-endian, as PNG stores integers: 474 becomes 00 00 01 DA.
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(value >> shift & 0xFF);
  }
  return bytes + std::string("\x08\x06\0\0\0", 5) + "crc!";
}

TEST(DeclaredPngSize, IsReadFromTheHeaderAlone) {
  struct Case {
    const char* label;
    std::string bytes;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> size;
  };
  // Height fills bytes 20 to 23, so a cut to 23 bytes loses its last one.
  const Case cases[] = {
      {"a small widget", header(474, 474), std::pair{474u, 474u}},
      {"30000 by 30000 in 33 bytes", header(30000, 30000), std::pair{30000u, 30000u}},
      {"the largest a header holds", header(0xFFFFFFFF, 1), std::pair{0xFFFFFFFFu, 1u}},
      {"cut in its height", header(474, 474).substr(0, 23), std::nullopt},
      {"no IHDR first",
       [] {
         std::string bytes = header(474, 474);
         bytes[12] = 'i';
         return bytes;
       }(),
       std::nullopt},
      {"an IHDR of another length",
       [] {
         std::string bytes = header(474, 474);
         // Low byte of the chunk length, 13 in a valid IHDR.
         bytes[11] = 12;
         return bytes;
       }(),
       std::nullopt},
      {"not a PNG", "GIF89a" + header(474, 474), std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto declared = declaredPngSize(c.bytes);
    // Must be an ASSERT: going on after a mismatch could dereference an empty c.size.
    ASSERT_EQ(declared.has_value(), c.size.has_value()) << c.label;
    if (declared) {
      EXPECT_EQ(declared->width, c.size->first) << c.label;
      EXPECT_EQ(declared->height, c.size->second) << c.label;
    }
  }
}

}  // namespace
}  // namespace host
