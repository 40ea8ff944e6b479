#pragma once

// UTF-8 decoding that never fails: text from the app group or a state record can hold anything, and
// both Pango and XML need well-formed UTF-8.

#include <string>
#include <string_view>

namespace text {

inline constexpr char32_t replacementCharacter = U'\uFFFD';

// Calls `visit(char32_t)` for each code point of `bytes`; each maximal ill-formed subsequence (an
// invalid lead byte, a truncated sequence, an overlong form, a surrogate, a value above U+10FFFF)
// is visited as one U+FFFD, as the Unicode standard recommends.
template <class Visitor>
void forEachCodePoint(std::string_view bytes, Visitor&& visit);

void appendUtf8(std::string& out, char32_t codePoint);

// `bytes` with every ill-formed subsequence replaced by U+FFFD.
std::string validUtf8(std::string_view bytes);

namespace detail {
// Decodes one code point at `bytes[index]`, advancing `index` past it (or past the ill-formed
// subsequence it replaced).
char32_t decodeOne(std::string_view bytes, std::size_t& index);
}  // namespace detail

template <class Visitor>
void forEachCodePoint(std::string_view bytes, Visitor&& visit) {
  std::size_t index = 0;
  while (index < bytes.size()) visit(detail::decodeOne(bytes, index));
}

}  // namespace text
