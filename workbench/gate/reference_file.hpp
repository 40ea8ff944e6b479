#pragma once

// Reading a file of a references folder, which anyone may have put there: it must be a regular
// file (a FIFO would hang the run, a link to /dev/zero would never end) and is read up to a bound.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace host {

// Far above the largest reference a suite can make (a 3x lock screen of 1113×480 pixels is 2.1 MB
// unpacked), so only a file that is not a reference meets it.
inline constexpr std::size_t kLargestReferenceFile = 16u << 20;

// An inspect document of ours is at most 11 KB (the examples' medium widget). Parsed, a document
// takes about 25 times its size (a megabyte of numbers: 26 MB; 14 MB of them took 270 MB), so a
// hostile one is refused long before it costs much.
inline constexpr std::size_t kLargestReferenceDocument = 1u << 20;

struct ReferenceFileProblem {
  std::string why;  // "is not a regular file", "is larger than 16 MiB", ...
};

// The file's bytes, or why they were not read. A missing file says "is missing".
std::variant<std::string, ReferenceFileProblem> readReferenceFile(
    const std::filesystem::path& path, std::size_t limit = kLargestReferenceFile);

struct DeclaredSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The size a PNG's header (its IHDR chunk) declares, read without decoding anything, so that a
// reference of another size is told without the memory its pixels would take; nothing when the
// bytes do not begin with a PNG's signature and header.
std::optional<DeclaredSize> declaredPngSize(std::string_view bytes);

}  // namespace host
