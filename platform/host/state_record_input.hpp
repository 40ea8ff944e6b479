#pragma once

// Reading a Live Activity state record from a file or standard input, with one size limit for
// both, enforced while reading: standard input from /dev/zero once grew to 10 GB.

#include <cstddef>
#include <istream>
#include <string>

namespace host {

inline constexpr std::size_t maximumStateRecordSize = std::size_t{1} << 20;

// The stream's bytes, reading at most one past the limit; past it, a RequestError naming `shown`.
std::string readStateRecord(std::istream& in, const std::string& shown);

}  // namespace host
