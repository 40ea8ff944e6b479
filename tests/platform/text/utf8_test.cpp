/*
 * Runs byte strings through forEachCodePoint, validUtf8 and appendUtf8 and compares what comes
 * out. Ill-formed input does not stop the decoding: it appears as U+FFFD among the characters
 * around it. The table fixes how many replacements each kind of damage gives.
 */
#include "platform/text/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace text {
namespace {

std::u32string decoded(std::string_view bytes) {
  std::u32string out;
  forEachCodePoint(bytes, [&](char32_t c) { out += c; });
  return out;
}

TEST(Utf8, DecodesAndReplacesEachIllFormedSubsequenceOnce) {
  struct Case {
    const char* label;
    std::string bytes;
    std::u32string code;
  };
  // F4 90 80 80 gives four replacements, because 90 cannot follow F4 and no byte of the rest can
  // start a character. E2 9C before A is the beginning of a valid sequence, so both bytes share
  // one.
  const Case cases[] = {
      {"ASCII", "ab", U"ab"},
      {"two, three and four bytes", "\xd8\xa7\xe2\x9c\x93\xf0\x9f\x98\x80",
       U"\u0627\u2713\U0001F600"},
      {"highest code point", "\xf4\x8f\xbf\xbf", U"\U0010FFFF"},
      {"lone continuation byte", "a\x80z", U"a\uFFFDz"},
      {"invalid lead bytes", "\xc0\xc1\xf5\xff", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"overlong two-byte NUL", "\xc0\x80", U"\uFFFD\uFFFD"},
      {"overlong three-byte", "\xe0\x80\x80", U"\uFFFD\uFFFD\uFFFD"},
      {"encoded surrogate", "\xed\xa0\x80", U"\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xf4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"truncated sequence is one replacement",
       "\xe2\x9c"
       "A",
       U"\uFFFDA"},
      {"truncated at the end", "A\xf0\x9f\x98", U"A\uFFFD"},
      {"NUL is a character", std::string("\0", 1), std::u32string(1, U'\0')},
  };
  for (const auto& c : cases) EXPECT_EQ(decoded(c.bytes), c.code) << c.label;
}

TEST(Utf8, ValidUtf8RoundTripsWellFormedText) {
  const std::string text = "توفال · أنت ✓ \U0001F600";
  EXPECT_EQ(validUtf8(text), text);
  // The literal is split because a hex escape takes in each hex digit that follows, so the A would
  // become part of \x9c.
  EXPECT_EQ(validUtf8("\xe2\x9c"
                      "A\xff"),
            "\uFFFDA\uFFFD");
  std::string encoded;
  for (const char32_t c : {U'\u00e9', U'\uFFFD', U'\U00010000'}) appendUtf8(encoded, c);
  EXPECT_EQ(encoded, "\u00e9\uFFFD\U00010000");
}

}  // namespace
}  // namespace text
