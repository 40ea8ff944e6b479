#pragma once

// Reading a file of a references folder, which anyone may have put there: it must be a regular
// file (a FIFO would hang the run, a link to /dev/zero would never end) and is read up to a bound.

#include <cstddef>
#include <filesystem>
#include <string>
#include <variant>

namespace host {

// Far above the largest reference a suite can make (a 3x lock screen of 1113×480 pixels is 2.1 MB
// unpacked), so only a file that is not a reference meets it.
inline constexpr std::size_t kLargestReferenceFile = 16u << 20;

struct ReferenceFileProblem {
  std::string why;  // "is not a regular file", "is larger than 16 MiB", ...
};

// The file's bytes, or why they were not read. A missing file says "is missing".
std::variant<std::string, ReferenceFileProblem> readReferenceFile(
    const std::filesystem::path& path, std::size_t limit = kLargestReferenceFile);

}  // namespace host
