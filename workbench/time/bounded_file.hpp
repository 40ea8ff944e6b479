#pragma once

// The text of a file a person named, read only within a bound: a suite file read whole with no
// bound took near 500 MB for a 100 MB file, and a FIFO in its place waited for a writer forever.

#include <cstddef>
#include <filesystem>
#include <string>

namespace host {

// Suite files and allow lists are a few lines; a megabyte is generous.
inline constexpr std::size_t largestSuiteFile = std::size_t{1} << 20;

// `largest` as its refusal names it: "1 MiB", or bytes when it is no whole number of MiB.
std::string sizeName(std::size_t largest);

// The whole of `file`. Throws InputError, in words that follow the file's name ("FILE: is larger
// than 1 MiB"), when it cannot be opened, is not a regular file (checked without waiting on a
// FIFO) or holds more than `largest` bytes; nothing is read past the bound.
std::string boundedFileText(const std::filesystem::path& file, std::size_t largest);

}  // namespace host
