#pragma once

// Reading a Live Activity state record from a file or standard input, with one size limit for
// both, enforced while reading: standard input from /dev/zero once grew to 10 GB.

#include <cstddef>
#include <filesystem>
#include <istream>
#include <string>

namespace host {

inline constexpr std::size_t maximumStateRecordSize = std::size_t{1} << 20;

// The stream's bytes, reading at most one past the limit; past it, a RequestError naming `shown`.
std::string readStateRecord(std::istream& in, const std::string& shown);

// The record in `file`, which must be a regular file (a FIFO or a device would be read without
// end); a RequestError naming the file otherwise, or when it cannot be opened or is too large.
std::string readStateRecordFile(const std::filesystem::path& file);

}  // namespace host
