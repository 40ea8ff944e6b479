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

  // The one rule for what decoding costs, which the writer keeps to as well: a binary list can
  // point many references at one object, so a small file can describe a huge tree (64 references
  // to one 63 MiB string took 4 GB). Strings and data count what the file stores of them (a
  // UTF-16 text two bytes a unit) at every reference they are reached by, and together may come
  // to the file's size and this much more; nodes, one for each reference the file holds. A
  // lookup keeps within it, and so does a read of the whole list (everyEntryReads).
  static constexpr std::size_t expansionAllowance = std::size_t{1} << 20;

  // nullopt when the bytes are not a property list. A list whose top-level object is not a
  // dictionary opens as one without keys.
  static std::optional<PropertyListReader> open(std::string bytes);

  // nullopt when the key is absent or its value is malformed. With duplicate keys the first wins.
  std::optional<PropertyListValue> valueForKey(std::string_view key) const;

  // The same for a value that is no array or dictionary; a container is not decoded, so the
  // lookup costs no more memory than the one object it returns.
  std::optional<PropertyListValue> scalarForKey(std::string_view key) const;

  // What a listing hands over with each entry.
  enum class Listed {
    read,        // the value, as valueForKey gives it
    unreadable,  // malformed, or past a lookup's budget on its own: a lookup finds nothing
    notDecoded,  // the listing's own budget was spent before it; a lookup may still read it
  };

  // Each entry with a key that reads, in the order of the keys' bytes, the first of duplicates
  // only, with its value when it is read. Each entry is decoded alone, with at most a lookup's
  // budget, and handed over before the next; the listing as a whole, keys included, decodes at
  // most twice a lookup's budget: a whole list that keeps to the rule above, and room for one
  // entry past it, so that such an entry hides no other. Keeping every value costs memory in
  // proportion to the file, however its entries share objects. Returns how many entries were
  // left out because their key does not read.
  std::size_t forEachEntry(
      const std::function<void(const std::string&, std::optional<PropertyListValue>, Listed)>&
          visit) const;

  // The entries that forEachEntry reads.
  PropertyListValue::Dictionary readableEntries() const;

  // False when any key or value is malformed, or the whole list does not keep to the rule above:
  // such a list is not ours to rewrite.
  bool everyEntryReads() const;

  class Impl;

 private:
  explicit PropertyListReader(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
  std::shared_ptr<const Impl> impl_;
};

}  // namespace foundation
