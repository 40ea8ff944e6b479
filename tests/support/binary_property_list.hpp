#pragma once

// Binary property lists built object by object, for stores no writer of ours would make: shared
// objects past a reading's budget, references out of range, holes.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace toval_test::binary_plist {

// A binary property list of encoded objects, object 0 at the top, written to `path`; offsets
// take 8 bytes. The last object's payload may end in `hole` NUL bytes, left unwritten as a hole
// in a sparse file, so a store of many megabytes costs the test no writes.
inline void writeBinaryList(const std::filesystem::path& path,
                            const std::vector<std::string>& objects, int refSize,
                            std::uint64_t hole = 0) {
  std::string file = "bplist00";
  std::vector<std::uint64_t> offsets;
  for (const std::string& object : objects) {
    offsets.push_back(file.size());
    file += object;
  }
  std::string tail;
  const auto big = [&](std::uint64_t value, int width) {
    for (int i = width - 1; i >= 0; --i) tail.push_back(static_cast<char>(value >> (8 * i)));
  };
  for (const std::uint64_t offset : offsets) big(offset, 8);
  tail += std::string(6, '\0');
  tail.push_back(8);
  tail.push_back(static_cast<char>(refSize));
  big(objects.size(), 8), big(0, 8), big(file.size() + hole, 8);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(file.data(), static_cast<std::streamsize>(file.size()));
  out.seekp(static_cast<std::streamoff>(hole), std::ios::cur);
  out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
}

// A marker with its count, the count following as an 8-byte integer when it needs one.
inline std::string head(int type, std::uint64_t count) {
  std::string marker(1, static_cast<char>(type << 4 | (count < 15 ? count : 0xF)));
  if (count >= 15) {
    marker.push_back('\x13');
    for (int i = 7; i >= 0; --i) marker.push_back(static_cast<char>(count >> (8 * i)));
  }
  return marker;
}

inline std::string ascii(std::string_view text) {
  return head(0x5, text.size()) + std::string(text);
}

inline std::string references(std::uint64_t to, std::size_t times, int refSize) {
  std::string bytes;
  for (std::size_t t = 0; t < times; ++t)
    for (int i = refSize - 1; i >= 0; --i) bytes.push_back(static_cast<char>(to >> (8 * i)));
  return bytes;
}

}  // namespace toval_test::binary_plist
