#include "platform/foundation/markup_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace foundation {
namespace {

// One row per kind of text, with what each policy makes of it: they differ only where XML cannot
// carry a character.
TEST(MarkupText, EscapesUnderEachPolicy) {
  struct Case {
    const char* label;
    std::string text;
    std::string replaced;
    std::string dropped;
  };
  const Case cases[] = {
      {"empty", "", "", ""},
      {"the five markup characters", "<a href=\"x\">&'</a>",
       "&lt;a href=&quot;x&quot;&gt;&amp;&apos;&lt;/a&gt;",
       "&lt;a href=&quot;x&quot;&gt;&amp;&apos;&lt;/a&gt;"},
      {"an entity stays literal", "&amp;", "&amp;amp;", "&amp;amp;"},
      {"tab, line feed and carriage return stay", "a\tb\nc\rd", "a\tb\nc\rd", "a\tb\nc\rd"},
      {"C0 controls and NUL",
       std::string("a\x01"
                   "b\0c\x1f",
                   6),
       "a\uFFFDb\uFFFDc\uFFFD", "abc"},
      {"U+FFFE and U+FFFF", "a\uFFFEb\uFFFF", "a\uFFFDb\uFFFD", "ab"},
      {"DEL and C1 controls are XML's", "\x7f\u0085", "\x7f\u0085", "\x7f\u0085"},
      {"Arabic and bidi controls stay", "\u0627\u200F\u2067x\u2069", "\u0627\u200F\u2067x\u2069",
       "\u0627\u200F\u2067x\u2069"},
      // Ill-formed UTF-8 is the codec's U+FFFD under both: it is no character to drop.
      {"a truncated sequence before ASCII",
       "\xe2\x9c"
       "A",
       "\uFFFDA", "\uFFFDA"},
      {"a lone continuation byte and an overlong form", "\x80\xc0\xaf", "\uFFFD\uFFFD\uFFFD",
       "\uFFFD\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(markupEscaped(c.text, Uncarried::replace), c.replaced) << c.label;
    EXPECT_EQ(markupEscaped(c.text, Uncarried::drop), c.dropped) << c.label;
  }
}

}  // namespace
}  // namespace foundation
