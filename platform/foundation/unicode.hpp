#pragma once

// The one Unicode codec: UTF-8 and UTF-16 decoding, validating and encoding. Text reaches us from
// stores, state records, string tables and the command line and can hold anything; what a caller
// does with an ill-formed sequence is its policy, passed in, so every caller decodes the same way.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

inline constexpr char32_t replacementCharacter = U'\uFFFD';

// What to do with an ill-formed subsequence: a UTF-8 lead byte that starts nothing, a truncated
// sequence, an overlong form, an encoded surrogate or a value above U+10FFFF; in UTF-16, an
// unpaired surrogate.
enum class IllFormed {
  reject,   // the text as a whole is refused
  replace,  // each maximal ill-formed subsequence becomes one U+FFFD, as the Unicode standard
            // recommends (so "\xE2\x9C" + "A" is two characters, not three)
  escape,   // each ill-formed byte is written as \xHH, each unpaired unit as \uHHHH, so a message
            // can quote the input exactly and stay UTF-8
};

// One step of decoding: the code point at an offset and how many units it took. An ill-formed
// step is one maximal ill-formed subsequence, with `codePoint` U+FFFD.
struct Decoded {
  char32_t codePoint = 0;
  std::size_t length = 0;
  bool wellFormed = false;
};

// `at` must be below the text's size.
Decoded decodeUtf8(std::string_view bytes, std::size_t at);
Decoded decodeUtf16(std::u16string_view units, std::size_t at);

// Calls `visit(char32_t)` for each code point, an ill-formed subsequence visited as U+FFFD.
template <class Visitor>
void forEachCodePoint(std::string_view bytes, Visitor&& visit) {
  for (std::size_t at = 0; at < bytes.size();) {
    const Decoded step = decodeUtf8(bytes, at);
    visit(step.codePoint);
    at += step.length;
  }
}

// A surrogate or a value above U+10FFFF is written as U+FFFD.
void appendUtf8(std::string& out, char32_t codePoint);
void appendUtf16(std::u16string& out, char32_t codePoint);

// Where the first ill-formed subsequence starts, or nullopt for well-formed text.
std::optional<std::size_t> firstIllFormed(std::string_view bytes);
std::optional<std::size_t> firstIllFormed(std::u16string_view units);
inline bool isValidUtf8(std::string_view bytes) {
  return !firstIllFormed(bytes);
}

// Well-formed UTF-8 of the text under `policy`; nullopt only under reject. Under escape, a
// backslash in the text stays as it is, so the escaped form quotes but does not round-trip.
std::optional<std::string> toUtf8(std::string_view bytes, IllFormed policy);
std::optional<std::string> toUtf8(std::u16string_view units, IllFormed policy);
// Well-formed UTF-16 of UTF-8 text under `policy`.
std::optional<std::u16string> toUtf16(std::string_view bytes, IllFormed policy);

}  // namespace foundation
