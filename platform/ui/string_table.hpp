#pragma once

// The extension's string tables: `Localizable.strings` files in the phone's `"key" = "value";`
// format, one per language folder (`<bundle>/<language>.lproj/Localizable.strings`).

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/ui/localized_string_key.hpp"

namespace ui {

// Bad syntax in a `.strings` text; what() is "line <line>: <message>".
class StringTableError : public std::runtime_error {
 public:
  StringTableError(int line, const std::string& message)
      : std::runtime_error("line " + std::to_string(line) + ": " + message),
        line_(line),
        message_(message) {}
  int line() const { return line_; }
  const std::string& message() const { return message_; }

 private:
  int line_;
  std::string message_;
};

class StringTable {
 public:
  StringTable() = default;
  explicit StringTable(std::map<std::string, std::string> entries) : entries_(std::move(entries)) {}

  // Parses the text of a `.strings` file: UTF-8 (a byte order mark is skipped) or UTF-16 with a
  // byte order mark. Throws StringTableError (a std::runtime_error) naming the line on bad syntax.
  static StringTable parse(std::string_view text);

  std::optional<std::string> lookUp(const std::string& key) const;
  // The text of a key: the table's entry, for a formatted key with the argument in place of its
  // `%@` (or `%1$@`) and `%%` as `%`; without an entry, the key's fallback text.
  std::string localized(const LocalizedStringKey& key) const;

  std::size_t size() const { return entries_.size(); }

 private:
  std::map<std::string, std::string> entries_;
};

// Loads the table for a locale's language (`ar_SA` -> `ar.lproj`, then `Base.lproj`) from a bundle
// folder. A missing table is none; a malformed or unreadable one is reported once per path on
// stderr and ignored, as if it were missing (so Base.lproj may still answer).
std::shared_ptr<const StringTable> loadStringTable(const std::filesystem::path& bundle,
                                                   std::string_view locale);

// The localized text of a key in a table that may be absent.
std::string localized(const LocalizedStringKey& key, const StringTable* table);

}  // namespace ui
