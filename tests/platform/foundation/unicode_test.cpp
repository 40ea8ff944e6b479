#include "platform/foundation/unicode.hpp"

#include <gtest/gtest.h>

#include <string>

namespace foundation {
namespace {

std::u32string decoded(std::string_view bytes) {
  std::u32string out;
  forEachCodePoint(bytes, [&](char32_t c) { out += c; });
  return out;
}

// One row per kind of ill-formed UTF-8, with what each policy makes of it; the decoder and every
// policy share the one rule for where an ill-formed subsequence ends (Unicode's maximal subpart).
TEST(Unicode, Utf8UnderEachPolicy) {
  struct Case {
    const char* label;
    std::string bytes;
    std::u32string code;  // decoded, an ill-formed subsequence as U+FFFD
    std::string escaped;
    std::optional<std::size_t> firstBad;
  };
  const Case cases[] = {
      {"empty", "", U"", "", std::nullopt},
      {"ASCII and NUL", std::string("a\0b", 3), std::u32string(U"a\0b", 3), std::string("a\0b", 3),
       std::nullopt},
      {"two, three and four bytes", "\xd8\xa7\xe2\x9c\x93\xf0\x9f\x98\x80",
       U"\u0627\u2713\U0001F600", "\xd8\xa7\xe2\x9c\x93\xf0\x9f\x98\x80", std::nullopt},
      {"highest code point", "\xf4\x8f\xbf\xbf", U"\U0010FFFF", "\xf4\x8f\xbf\xbf", std::nullopt},
      {"lone continuation byte", "a\x80z", U"a\uFFFDz", "a\\x80z", 1},
      {"invalid lead bytes", "\xc0\xc1\xf5\xff", U"\uFFFD\uFFFD\uFFFD\uFFFD",
       "\\xC0\\xC1\\xF5\\xFF", 0},
      {"overlong two-byte NUL", "\xc0\x80", U"\uFFFD\uFFFD", "\\xC0\\x80", 0},
      {"overlong three-byte", "\xe0\x80\x80", U"\uFFFD\uFFFD\uFFFD", "\\xE0\\x80\\x80", 0},
      {"encoded surrogate", "ab\xed\xa0\x80", U"ab\uFFFD\uFFFD\uFFFD", "ab\\xED\\xA0\\x80", 2},
      {"above U+10FFFF", "\xf4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD", "\\xF4\\x90\\x80\\x80",
       0},
      {"truncated sequence is one subsequence",
       "\xe2\x9c"
       "A",
       U"\uFFFDA", "\\xE2\\x9CA", 0},
      {"truncated at the end", "A\xf0\x9f\x98", U"A\uFFFD", "A\\xF0\\x9F\\x98", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(decoded(c.bytes), c.code);
    EXPECT_EQ(firstIllFormed(c.bytes), c.firstBad);
    std::string replaced;
    for (const char32_t code : c.code) appendUtf8(replaced, code);
    EXPECT_EQ(toUtf8(c.bytes, IllFormed::replace), replaced);
    EXPECT_EQ(toUtf8(c.bytes, IllFormed::escape), c.escaped);
    EXPECT_EQ(toUtf8(c.bytes, IllFormed::reject),
              c.firstBad ? std::nullopt : std::optional<std::string>(c.bytes));
    std::u16string units;
    for (const char32_t code : c.code) appendUtf16(units, code);
    EXPECT_EQ(toUtf16(c.bytes, IllFormed::replace), units);
    EXPECT_EQ(toUtf8(units, IllFormed::reject), replaced) << "UTF-16 round trip";
  }
}

TEST(Unicode, Utf16UnderEachPolicy) {
  struct Case {
    const char* label;
    std::u16string units;
    std::optional<std::string> strict;
    std::string replaced;
    std::string escaped;
  };
  const Case cases[] = {
      {"BMP and a pair", u"\u0627\U0001F600", "\u0627\U0001F600", "\u0627\U0001F600",
       "\u0627\U0001F600"},
      {"high surrogate, then a letter",
       u"\xD83D"
       u"A",
       std::nullopt, "\uFFFDA", "\\uD83DA"},
      {"low surrogate alone", u"\xDE42", std::nullopt, "\uFFFD", "\\uDE42"},
      {"high surrogate at the end", u"A\xD83D", std::nullopt, "A\uFFFD", "A\\uD83D"},
      {"pair in the wrong order", u"\xDE42\xD83D", std::nullopt, "\uFFFD\uFFFD", "\\uDE42\\uD83D"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(toUtf8(c.units, IllFormed::reject), c.strict);
    EXPECT_EQ(toUtf8(c.units, IllFormed::replace), c.replaced);
    EXPECT_EQ(toUtf8(c.units, IllFormed::escape), c.escaped);
    EXPECT_EQ(firstIllFormed(std::u16string_view(c.units)).has_value(), !c.strict.has_value());
  }
}

TEST(Unicode, EncodersWriteNoSurrogateOrValueBeyondTheCodeSpace) {
  std::string utf8;
  std::u16string utf16;
  for (const char32_t c : {U'\u00e9', char32_t{0xD800}, char32_t{0x110000}, U'\U00010000'}) {
    appendUtf8(utf8, c);
    appendUtf16(utf16, c);
  }
  EXPECT_EQ(utf8, "\u00e9\uFFFD\uFFFD\U00010000");
  EXPECT_EQ(utf16, u"\u00e9\uFFFD\uFFFD\U00010000");
  EXPECT_EQ(toUtf16("\xff", IllFormed::reject), std::nullopt);
  EXPECT_EQ(toUtf16("a\xff", IllFormed::escape), u"a\\xFF");
}

}  // namespace
}  // namespace foundation
