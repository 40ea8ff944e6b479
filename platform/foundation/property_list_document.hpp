#pragma once

// The reader's seam between its dispatcher and its two formats (binary_property_list_reader.cpp,
// xml_property_list_reader.cpp). Internal to the foundation library.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/property_list_reader.hpp"

namespace foundation {

// One document format: the top-level dictionary's entries by position, decoded on demand.
class PropertyListReader::Impl {
 public:
  // What one call may decode. Binary lists can point many references at one container, so a
  // small file can describe an exponentially large tree. Without shared containers a list has at
  // most one node per reference, and a reference takes at least a byte; shared strings and data
  // may repeat their bytes, within a generous multiple of the file.
  struct Budget {
    std::size_t nodes;
    std::size_t bytes;
    bool spendNode() {
      if (nodes == 0) return false;
      --nodes;
      return true;
    }
    bool spendBytes(std::size_t count) {
      if (count > bytes) return false;
      bytes -= count;
      return true;
    }
  };

  virtual ~Impl() = default;
  virtual std::size_t entryCount() const = 0;
  // The first entry with this key.
  virtual std::optional<std::size_t> find(std::string_view key) const = 0;
  virtual std::optional<std::string> keyAt(std::size_t index) const = 0;
  virtual std::optional<PropertyListValue> valueAt(std::size_t index, Budget& budget) const = 0;
  virtual Budget budget() const = 0;
};

// nullptr when the bytes do not frame a list of that format.
std::shared_ptr<const PropertyListReader::Impl> openBinaryPropertyList(std::string bytes);
std::shared_ptr<const PropertyListReader::Impl> openXmlPropertyList(std::string bytes);

}  // namespace foundation
