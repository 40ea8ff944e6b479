#pragma once

// The extension's string tables: `Localizable.strings` files in the phone's `"key" = "value";`
// format, one per language folder (`<bundle>/<language>.lproj/Localizable.strings`).

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/localized_string_key.hpp"

namespace ui {

class StringTable {
 public:
  StringTable() = default;
  explicit StringTable(std::map<std::string, std::string> entries) : entries_(std::move(entries)) {}

  // Parses the text of a `.strings` file. Throws std::runtime_error naming the line on bad syntax.
  static StringTable parse(std::string_view text);

  std::optional<std::string> lookUp(const std::string& key) const;
  // The text of a key: the table's entry with the argument in place of its one `%@`, or the key's
  // fallback text.
  std::string localized(const LocalizedStringKey& key) const;

  std::size_t size() const { return entries_.size(); }

 private:
  std::map<std::string, std::string> entries_;
};

// Loads the table for a locale's language (`ar_SA` -> `ar.lproj`, then `Base.lproj`) from a bundle
// folder. A missing table is none; a malformed one is reported once on stderr and ignored.
std::shared_ptr<const StringTable> loadStringTable(const std::filesystem::path& bundle,
                                                   std::string_view locale);

// The localized text of a key in a table that may be absent.
std::string localized(const LocalizedStringKey& key, const StringTable* table);

}  // namespace ui
