/*
 * Decodes and encodes UTF-8 without ever failing: whatever is ill-formed becomes U+FFFD. validUtf8
 * runs decodeOne over the input through forEachCodePoint and writes each result back with
 * appendUtf8, so its output is well-formed for any bytes.
 */
#include "platform/text/utf8.hpp"

namespace text {

namespace detail {

// `index` must lie inside `bytes`. It moves on by at least one byte on every path, which is what
// ends the caller's loop.
char32_t decodeOne(std::string_view bytes, std::size_t& index) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned lead = byte(index);
  if (lead < 0x80) {
    ++index;
    return lead;
  }
  // The well-formed byte sequences (Unicode table 3-7): the lead byte fixes the length and the
  // range of the second byte; later bytes are 80..BF.
  int length = 0;
  unsigned secondLow = 0x80, secondHigh = 0xBF;
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    // A smaller second byte would be an overlong form, a value that fits in two bytes; F0 below
    // has the same rule for three.
    if (lead == 0xE0) secondLow = 0xA0;
    if (lead == 0xED) secondHigh = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) secondLow = 0x90;
    if (lead == 0xF4) secondHigh = 0x8F;  // nothing above U+10FFFF
  } else {
    ++index;
    return replacementCharacter;
  }
  std::size_t next = index + 1;
  for (int i = 1; i < length; ++i, ++next) {
    const unsigned low = i == 1 ? secondLow : 0x80;
    const unsigned high = i == 1 ? secondHigh : 0xBF;
    if (next >= bytes.size() || byte(next) < low || byte(next) > high) {
      // The offending byte is not consumed, as it may start a character: E2 82 41 gives one
      // U+FFFD, then "A".
      index = next;  // the valid prefix is one ill-formed subsequence
      return replacementCharacter;
    }
    // Each later byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC, the euro sign.
    value = (value << 6) | (byte(next) & 0x3F);
  }
  index = next;
  return value;
}

}  // namespace detail

void appendUtf8(std::string& out, char32_t c) {
  // Surrogates and values past the last code point have no UTF-8 form, so they are replaced before
  // the length is chosen.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = replacementCharacter;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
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

std::string validUtf8(std::string_view bytes) {
  std::string out;
  // Only a first guess: one bad byte grows to the three bytes of U+FFFD.
  out.reserve(bytes.size());
  forEachCodePoint(bytes, [&](char32_t c) { appendUtf8(out, c); });
  return out;
}

}  // namespace text
