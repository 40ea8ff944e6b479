#include "platform/foundation/quoted_text.hpp"

#include <cstdio>

#include "platform/foundation/unicode.hpp"

namespace foundation {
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
    const Decoded step = decodeUtf8(bytes, index);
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
      appendUtf8(out, c);
    }
  }
  return out;
}

}  // namespace

std::string escapedText(std::string_view bytes, std::size_t maximumCharacters) {
  bool cut = false;
  std::string out = escaped(bytes, maximumCharacters, false, cut);
  if (cut) out += "… (" + std::to_string(bytes.size()) + " bytes)";
  return out;
}

std::string quotedText(std::string_view bytes, std::size_t maximumCharacters) {
  bool cut = false;
  std::string out = "\"" + escaped(bytes, maximumCharacters, true, cut);
  if (cut) return out + "…\" (" + std::to_string(bytes.size()) + " bytes)";
  return out + "\"";
}

}  // namespace foundation
