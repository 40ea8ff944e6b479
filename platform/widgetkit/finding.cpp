#include "platform/widgetkit/finding.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/foundation/unicode.hpp"

namespace widgetkit {

namespace {

// Characters that would move or hide what follows them on a terminal or a page: C0 and C1
// controls, the bidi embeddings, overrides, isolates and marks, zero-width joiners and the BOM.
bool mustEscape(char32_t c) {
  return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0x061C ||
         (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

void appendEscaped(std::string& out, char32_t c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, c <= 0xFFFF ? "\\u%04X" : "\\U%08X",
                static_cast<unsigned>(c));
  out += buffer;
}

// Escapes up to `maximumCharacters` characters; `cut` tells whether any were left.
std::string escaped(std::string_view bytes, std::size_t maximumCharacters, bool quoting,
                    bool& cut) {
  std::string out;
  cut = false;
  std::size_t characters = 0;
  std::size_t index = 0;
  while (index < bytes.size()) {
    if (characters == maximumCharacters) {
      cut = true;
      return out;
    }
    const foundation::Decoded step = foundation::decodeUtf8(bytes, index);
    const char32_t c = step.codePoint;
    const std::size_t start = index;
    index += step.length;
    ++characters;
    if (!step.wellFormed) {
      for (std::size_t i = start; i < index; ++i) {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "\\x%02X", static_cast<unsigned char>(bytes[i]));
        out += buffer;
      }
    } else if (quoting && (c == '"' || c == '\\')) {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (mustEscape(c)) {
      appendEscaped(out, c);
    } else {
      foundation::appendUtf8(out, c);
    }
  }
  return out;
}

}  // namespace

const char* nameOf(Finding::Severity severity) {
  switch (severity) {
    case Finding::Severity::error:
      return "error";
    case Finding::Severity::warning:
      return "warning";
    case Finding::Severity::info:
      return "info";
  }
  return "info";
}

std::string escapedStored(std::string_view bytes, std::size_t maximumCharacters) {
  bool cut = false;
  std::string out = escaped(bytes, maximumCharacters, false, cut);
  if (cut) out += "… (" + std::to_string(bytes.size()) + " bytes)";
  return out;
}

std::string quotedStored(std::string_view bytes, std::size_t maximumCharacters) {
  bool cut = false;
  std::string out = "\"" + escaped(bytes, maximumCharacters, true, cut);
  if (cut) return out + "…\" (" + std::to_string(bytes.size()) + " bytes)";
  return out + "\"";
}

bool isNearMiss(std::string_view key, std::string_view expected) {
  constexpr std::size_t longest = 64;
  if (key == expected || key.empty() || key.size() > longest || expected.size() > longest) {
    return false;
  }
  const auto folded = [](std::string_view text) {
    std::string out;
    for (const char c : text) {
      if (c == '_' || c == '-' || c == ' ' || c == '.') continue;
      out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
  };
  const std::string a = folded(key), b = folded(expected);
  if (a == b) return true;
  constexpr std::size_t shortestStart = 5;
  const std::string_view shorter = a.size() < b.size() ? a : b;
  const std::string_view longer = a.size() < b.size() ? b : a;
  if (shorter.size() >= shortestStart && longer.starts_with(shorter)) return true;
  // Optimal string alignment distance, bounded by the 64-byte cap above.
  if (longer.size() - shorter.size() > 2 || b.size() < shortestStart) return false;
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()] <= 2;
}

}  // namespace widgetkit
