#pragma once

// Finding: one thing a diagnostic tool tells about what a widget will make of its inputs (the
// shared store, a state record): what was stored, what the widget shows instead, and why. The
// widget's own code makes them, from the same decisions it takes when it draws.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace widgetkit {

struct Finding {
  enum class Severity { error, warning, info };

  Severity severity = Severity::info;
  std::string subject;                // the key, the file or the record the finding is about
  std::string code;                   // stable, for scripts: "leave-not-integer"
  std::string message;                // one sentence for the app's developers
  std::optional<std::string> stored;  // what the input held, quoted by `quotedStored`
  std::optional<std::string> shown;   // what the widget shows or does instead

  friend bool operator==(const Finding&, const Finding&) = default;
};

const char* nameOf(Finding::Severity severity);

// Stored bytes as a finding may show them: foundation::quotedText (in double quotes, with quotes,
// backslashes, control and formatting characters escaped, cut to `maximumCharacters` characters
// with the full length said), so a hostile store cannot flood or reorder a terminal.
std::string quotedStored(std::string_view bytes, std::size_t maximumCharacters = 48);
// The same escaping and cut without the quotes (so quotes and backslashes stay as they are), for
// names and messages that carry stored bytes.
std::string escapedStored(std::string_view bytes, std::size_t maximumCharacters = 48);

// Whether `key` looks like a slip for `expected`: the same but for case and separators
// ("Widget-Leave"), one or two letters added, dropped, changed or swapped ("widget_leaves"), or a
// start of it or it with more after ("checkIn" for "checkInDate"). Keys beyond 64 bytes never are.
bool isNearMiss(std::string_view key, std::string_view expected);

}  // namespace widgetkit
