/*
 * Escapes text for markup in a single pass over its decoded code points, so the ampersands of the
 * entities it writes are not escaped again.
 */
#include "platform/foundation/markup_text.hpp"

#include "platform/foundation/unicode.hpp"

namespace foundation {
namespace {

bool carriedByXml(char32_t c) {
  if (c < 0x20) return c == 0x9 || c == 0xA || c == 0xD;
  return c != 0xFFFE && c != 0xFFFF;  // surrogates never come out of the decoder
}

}  // namespace

std::string markupEscaped(std::string_view text, Uncarried uncarried) {
  std::string escaped;
  // Only a first guess at the size: an entity is longer than its character, so the string may
  // still grow.
  escaped.reserve(text.size());
  forEachCodePoint(text, [&](char32_t c) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&apos;";
        break;
      default:
        if (carriedByXml(c)) {
          appendUtf8(escaped, c);
        } else if (uncarried == Uncarried::replace) {
          // With Uncarried::drop neither branch runs and the character leaves no trace.
          appendUtf8(escaped, replacementCharacter);
        }
    }
  });
  return escaped;
}

}  // namespace foundation
