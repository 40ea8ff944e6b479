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
  // What one call may decode. Binary lists can point many references at one object, so a small
  // file can describe an exponentially large tree. Without shared containers a list has at most
  // one node per reference; strings and data may be shared, but their bytes decoded stay within
  // the file's size and a little more (64 references to one 63 MiB string took 4 GB before).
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
  // Whether the entry's value is an array or a dictionary, read from its head alone.
  virtual bool holdsContainer(std::size_t index) const = 0;
  virtual Budget budget() const = 0;
};

// nullptr when the bytes do not frame a list of that format.
std::shared_ptr<const PropertyListReader::Impl> openBinaryPropertyList(std::string bytes);
std::shared_ptr<const PropertyListReader::Impl> openXmlPropertyList(std::string bytes);

}  // namespace foundation
