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
  // What one call may still decode, in PropertyListReader::expansionAllowance's terms. Each
  // refusal says what ran out, so a listing can tell an entry too large to read from one it had
  // no budget left for.
  struct Budget {
    std::size_t nodes;
    std::size_t bytes;
    bool outOfNodes = false;
    bool outOfBytes = false;
    bool spendNode() {
      if (nodes == 0) return refuseNodes();
      --nodes;
      return true;
    }
    bool spendBytes(std::size_t count) {
      if (count > bytes) {
        outOfBytes = true;
        return false;
      }
      bytes -= count;
      return true;
    }
    bool refuseNodes() {
      outOfNodes = true;
      return false;
    }
  };

  virtual ~Impl() = default;
  virtual std::size_t entryCount() const = 0;
  // The first entry with this key.
  virtual std::optional<std::size_t> find(std::string_view key) const = 0;
  virtual std::optional<std::string> keyAt(std::size_t index, Budget& budget) const = 0;
  virtual std::optional<PropertyListValue> valueAt(std::size_t index, Budget& budget) const = 0;
  // Whether the entry's value is an array or a dictionary, read from its head alone.
  virtual bool holdsContainer(std::size_t index) const = 0;
  // A lookup's budget.
  virtual Budget budget() const = 0;
};

// nullptr when the bytes do not frame a list of that format.
std::shared_ptr<const PropertyListReader::Impl> openBinaryPropertyList(std::string bytes);
std::shared_ptr<const PropertyListReader::Impl> openXmlPropertyList(std::string bytes);

}  // namespace foundation
