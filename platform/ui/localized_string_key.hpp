#pragma once

// LocalizedStringKey: a key of the string table whose text, when the table has no entry, is its own
// literal. A formatted key carries one text argument; its table key is the literal followed by
// "%@".

#include <optional>
#include <string>

namespace ui {

class LocalizedStringKey {
 public:
  // A fixed key, as a string literal makes one.
  LocalizedStringKey(const char* literal)
      : literal_(literal) {}               // NOLINT(google-explicit-constructor)
  LocalizedStringKey(std::string literal)  // NOLINT(google-explicit-constructor)
      : literal_(std::move(literal)) {}

  // A key made by interpolating one text into a literal: "literal\(argument)".
  static LocalizedStringKey formatted(std::string literal, std::string argument);

  // The key under which the string table is searched.
  std::string tableKey() const;
  const std::string& literal() const { return literal_; }
  const std::optional<std::string>& argument() const { return argument_; }
  bool isFormatted() const { return argument_.has_value(); }

  // The text shown when the table has no entry: the literal, then the argument.
  std::string fallbackText() const;

  friend bool operator==(const LocalizedStringKey&, const LocalizedStringKey&) = default;

 private:
  std::string literal_;
  std::optional<std::string> argument_;
};

}  // namespace ui
