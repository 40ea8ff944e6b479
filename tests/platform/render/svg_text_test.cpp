/*
 * Passes each string to svgTextElement as both font family and text, then looks for one expected
 * escaped form in the attribute and in the tspan.
 */
#include "platform/render/cairo/svg_text.hpp"

#include <gtest/gtest.h>

namespace render {
namespace {

// The text layer's character data and font family, whatever they hold, keep the SVG well formed.
TEST(SvgTextElement, KeepsEveryStringWellFormed) {
  struct Case {
    const char* label;
    std::string text;
    std::string escaped;
  };
  // The C0 case gives its length, 9, because the embedded NUL would otherwise end the string, and
  // splits the literal because "\x1fc" would read as one hex escape. Ill-formed input is replaced
  // per rejected byte: ED A0 80 gives three U+FFFD, while C3 before "(" gives one and keeps the
  // "(".
  const Case cases[] = {
      {"plain Arabic", "توفال", "توفال"},
      {"markup", "<a href=\"x\">&'</a>", "&lt;a href=&quot;x&quot;&gt;&amp;&apos;&lt;/a&gt;"},
      {"an entity stays literal", "&amp;", "&amp;amp;"},
      {"tab, line feed, carriage return stay", "a\tb\nc\rd", "a\tb\nc\rd"},
      {"other C0 controls go",
       std::string("a\0b\x01\x08\x0b\x0c\x1f"
                   "c",
                   9),
       "abc"},
      {"DEL and C1 are legal", "\x7f\u0085", "\x7f\u0085"},
      {"noncharacters U+FFFE and U+FFFF go", "a\uFFFE\uFFFFb", "ab"},
      {"ill-formed UTF-8 becomes U+FFFD", "a\xc3(b\xed\xa0\x80", "a\uFFFD(b\uFFFD\uFFFD\uFFFD"},
      {"bidi controls stay", "\u202Eabc\u202C\u200F", "\u202Eabc\u202C\u200F"},
      {"CDATA end", "]]>", "]]&gt;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string element = svgTextElement({}, {{c.text, {}, 10, 12}}, c.text);
    // Searching with the delimiters included pins the whole value, so a stray character left at
    // either end fails too.
    EXPECT_NE(element.find("font-family=\"" + c.escaped + "\""), std::string::npos) << element;
    EXPECT_NE(element.find(">" + c.escaped + "</tspan>"), std::string::npos) << element;
  }
}

}  // namespace
}  // namespace render
