/*
 * Decodes and encodes UTF-8 and UTF-16, and converts text between them under a caller's policy for
 * ill-formed input. The two decoders do the checking: each reads one step at an offset and reports
 * how many units it took, and the validators and converters loop by adding that length to the
 * offset. An ill-formed step still has a length of at least one, which is what makes those loops
 * end. Nothing is shared between calls, so a converter's state is just its offset and output
 * string.
 */
#include "platform/foundation/unicode.hpp"

namespace foundation {

namespace {

bool isHighSurrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Writes exactly `digits` hex digits, high nibble first, keeping leading zeros: 0x0A with two
// digits gives shifts 4 and 0, hence "0A". Bits above that width are dropped.
void appendHex(std::string& out, const char* prefix, unsigned value, int digits) {
  static constexpr char hex[] = "0123456789ABCDEF";
  out += prefix;
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += hex[(value >> shift) & 0xF];
}

}  // namespace

Decoded decodeUtf8(std::string_view bytes, std::size_t at) {
  // Plain char may be signed, which would turn 0xE2 negative and break the range comparisons
  // below.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned lead = byte(at);
  if (lead < 0x80) return {lead, 1, true};
  // The well-formed byte sequences (Unicode table 3-7): the lead byte fixes the length and the
  // range of the second byte; later bytes are 80..BF.
  std::size_t length = 0;
  unsigned secondLow = 0x80, secondHigh = 0xBF;
  char32_t value = 0;
  // C0 and C1 are left out because they could only encode values below 0x80, which would be
  // overlong. They fall to the last branch with stray continuation bytes and F5..FF, and consume
  // one byte.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) secondLow = 0xA0;   // no overlong forms
    if (lead == 0xED) secondHigh = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) secondLow = 0x90;
    if (lead == 0xF4) secondHigh = 0x8F;  // nothing above U+10FFFF
  } else {
    return {replacementCharacter, 1, false};
  }
  // Each continuation byte adds six bits: E2 9C 93 starts at 0x2, becomes 0x9C, then 0x2713. On
  // failure the offending byte is not consumed, so it is decoded afresh in the next step; ED A0 80
  // fails at its second byte and ends up as three ill-formed steps.
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned low = i == 1 ? secondLow : 0x80;
    const unsigned high = i == 1 ? secondHigh : 0xBF;
    const std::size_t next = at + i;
    // The valid prefix read so far is one maximal ill-formed subsequence.
    if (next >= bytes.size() || byte(next) < low || byte(next) > high)
      return {replacementCharacter, i, false};
    value = (value << 6) | (byte(next) & 0x3F);
  }
  return {value, length, true};
}

Decoded decodeUtf16(std::u16string_view units, std::size_t at) {
  const char32_t unit = units[at];
  // Each half carries ten bits above 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
  // A half without its partner takes one unit, so whatever follows it is still decoded.
  if (isHighSurrogate(unit) && at + 1 < units.size() && isLowSurrogate(units[at + 1]))
    return {0x10000 + ((unit - 0xD800) << 10) + (char32_t{units[at + 1]} - 0xDC00), 2, true};
  if (isHighSurrogate(unit) || isLowSurrogate(unit)) return {replacementCharacter, 1, false};
  return {unit, 1, true};
}

void appendUtf8(std::string& out, char32_t c) {
  // Substituting here keeps the output well-formed whatever value is passed in.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = replacementCharacter;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+20AC splits into 2, 2 and 0x2C, written as E2 82 AC.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void appendUtf16(std::u16string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = replacementCharacter;
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    // The inverse of the sum in decodeUtf16: 0x1F600 leaves 0xF600, whose high ten bits give D83D
    // and low ten bits DE00.
    out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
  }
}

std::optional<std::size_t> firstIllFormed(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    // ASCII runs are most text; skip them without a call.
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    const Decoded step = decodeUtf8(bytes, at);
    if (!step.wellFormed) return at;
    at += step.length;
  }
  return std::nullopt;
}

std::optional<std::size_t> firstIllFormed(std::u16string_view units) {
  for (std::size_t at = 0; at < units.size();) {
    const Decoded step = decodeUtf16(units, at);
    if (!step.wellFormed) return at;
    at += step.length;
  }
  return std::nullopt;
}

std::optional<std::string> toUtf8(std::string_view bytes, IllFormed policy) {
  // Well-formed text is copied whole, so the policy matters only past this point, and after the
  // next line it is either replace or escape.
  if (isValidUtf8(bytes)) return std::string(bytes);
  if (policy == IllFormed::reject) return std::nullopt;
  std::string out;
  out.reserve(bytes.size() + 8);
  for (std::size_t at = 0; at < bytes.size();) {
    const Decoded step = decodeUtf8(bytes, at);
    if (step.wellFormed) {
      out.append(bytes.substr(at, step.length));
    } else if (policy == IllFormed::replace) {
      appendUtf8(out, replacementCharacter);
    } else {
      for (std::size_t i = 0; i < step.length; ++i)
        appendHex(out, "\\x", static_cast<unsigned char>(bytes[at + i]), 2);
    }
    at += step.length;
  }
  return out;
}

std::optional<std::string> toUtf8(std::u16string_view units, IllFormed policy) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t at = 0; at < units.size();) {
    const Decoded step = decodeUtf16(units, at);
    if (step.wellFormed) {
      appendUtf8(out, step.codePoint);
    } else if (policy == IllFormed::reject) {
      return std::nullopt;
    } else if (policy == IllFormed::replace) {
      appendUtf8(out, replacementCharacter);
    } else {
      // The raw unit is quoted, since step.codePoint is already U+FFFD here and the original value
      // would be lost.
      appendHex(out, "\\u", units[at], 4);
    }
    at += step.length;
  }
  return out;
}

std::optional<std::u16string> toUtf16(std::string_view bytes, IllFormed policy) {
  std::u16string out;
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const Decoded step = decodeUtf8(bytes, at);
    // An ill-formed step already carries U+FFFD as its code point, so replacing needs no branch of
    // its own.
    if (step.wellFormed || policy == IllFormed::replace) {
      appendUtf16(out, step.codePoint);
    } else if (policy == IllFormed::reject) {
      return std::nullopt;
    } else {
      std::string escaped;
      for (std::size_t i = 0; i < step.length; ++i)
        appendHex(escaped, "\\x", static_cast<unsigned char>(bytes[at + i]), 2);
      // The escape is pure ASCII, so widening each char to a UTF-16 unit keeps its value.
      out.append(escaped.begin(), escaped.end());
    }
    at += step.length;
  }
  return out;
}

}  // namespace foundation
