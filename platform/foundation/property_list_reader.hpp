#pragma once

// Reads the top-level dictionary of a property list, binary ("bplist00") or XML, one key at a time.
// Opening checks only the frame: for binary lists the header, trailer and top-level dictionary;
// for XML the document and the top-level dictionary's key/value pairing. A lookup then decodes and
// checks only what it reaches, so a store of thousands of keys costs little more than its read.
// Every offset, count and size is checked against the bytes, nesting is capped and reference
// cycles are refused; whatever fails a check is treated as absent, never read past.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/property_list_value.hpp"

namespace foundation {

class PropertyListReader {
 public:
  // Deeper containers are malformed.
  static constexpr std::size_t maxNestingDepth = 128;

  // nullopt when the bytes are not a property list. A list whose top-level object is not a
  // dictionary opens as one without keys.
  static std::optional<PropertyListReader> open(std::string bytes);

  // nullopt when the key is absent or its value is malformed. With duplicate keys the first wins.
  std::optional<PropertyListValue> valueForKey(std::string_view key) const;

  // The same for a value that is no array or dictionary; a container is not decoded, so the
  // lookup costs no more memory than the one object it returns.
  std::optional<PropertyListValue> scalarForKey(std::string_view key) const;

  // The entries that read, as valueForKey gives them. One size budget covers the whole call (a
  // lookup has its own), so a list whose shared objects expand past it loses entries here first.
  PropertyListValue::Dictionary readableEntries() const;

  // Each entry with a key that reads, in the order of the keys' bytes, the first of duplicates
  // only; its value or nullopt when that does not read. Each entry is decoded alone, with a
  // lookup's budget, and handed over before the next: a listing costs memory for one value at a
  // time, and one entry past the budget hides no other. Returns how many entries were left out
  // because their key does not read.
  std::size_t forEachEntry(
      const std::function<void(const std::string&, std::optional<PropertyListValue>)>& visit) const;

  // False when any key or value is malformed: such a list is not ours to rewrite.
  bool everyEntryReads() const;

  class Impl;

 private:
  explicit PropertyListReader(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
  std::shared_ptr<const Impl> impl_;
};

}  // namespace foundation
