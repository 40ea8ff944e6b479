#include "platform/foundation/url.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace foundation {
namespace {

using namespace std::string_view_literals;

TEST(URL, AcceptsURLsAndRelativeReferences) {
  struct Case {
    const char* label;
    std::string_view text;
    std::optional<std::string> scheme;
    std::optional<std::string> host;
    std::string path;
  };
  const Case cases[] = {
      {"deep link", "toval://attendance", "toval", "attendance", ""},
      {"deep link with a path", "toval://attendance/today/", "toval", "attendance", "/today"},
      {"web address", "https://example.com:8443/a/b?q=1&r=%20#top", "https", "example.com", "/a/b"},
      {"root path keeps its slash", "https://example.com/", "https", "example.com", "/"},
      {"user info", "ftp://user:secret@files.example.com/x", "ftp", "files.example.com", "/x"},
      {"empty host", "file:///tmp/a%20b", "file", std::nullopt, "/tmp/a b"},
      {"empty authority and port", "http://:80", "http", std::nullopt, ""},
      {"escaped host", "http://ex%41mple.com", "http", "exAmple.com", ""},
      {"IPv6 host", "http://[2001:db8::1]:8080/", "http", "2001:db8::1", "/"},
      {"IPv6 with an IPv4 tail", "http://[::ffff:192.0.2.1]", "http", "::ffff:192.0.2.1", ""},
      {"IPv6 all groups", "http://[1:2:3:4:5:6:7:8]", "http", "1:2:3:4:5:6:7:8", ""},
      {"IPvFuture host", "http://[v7.a:b]", "http", "v7.a:b", ""},
      {"no authority", "mailto:someone@example.com", "mailto", std::nullopt, "someone@example.com"},
      {"scheme only", "toval:", "toval", std::nullopt, ""},
      {"scheme with + - .", "a+b-c.d://x", "a+b-c.d", "x", ""},
      {"upper-case scheme kept", "TOVAL://Attendance", "TOVAL", "Attendance", ""},
      {"absolute path", "/attendance/today", std::nullopt, std::nullopt, "/attendance/today"},
      {"relative path", "attendance", std::nullopt, std::nullopt, "attendance"},
      {"colon after a slash", "a/b:c", std::nullopt, std::nullopt, "a/b:c"},
      {"network path", "//example.com/x", std::nullopt, "example.com", "/x"},
      {"query only", "?q=1", std::nullopt, std::nullopt, ""},
      {"fragment with / and ?", "#a/b?c", std::nullopt, std::nullopt, ""},
      {"sub-delims", "x:!$&'()*+,;=", "x", std::nullopt, "!$&'()*+,;="},
  };
  for (const Case& c : cases) {
    const auto url = URL::fromString(c.text);
    ASSERT_TRUE(url.has_value()) << c.label;
    EXPECT_EQ(url->absoluteString(), c.text) << c.label;
    EXPECT_EQ(url->scheme(), c.scheme) << c.label;
    EXPECT_EQ(url->host(), c.host) << c.label;
    EXPECT_EQ(url->path(), c.path) << c.label;
  }
}

TEST(URL, RejectsTextThatIsNoURL) {
  struct Case {
    const char* label;
    std::string_view text;
  };
  const Case cases[] = {
      {"empty", ""},
      {"space", "toval://attendance today"},
      {"tab", "toval://attendance\t"},
      {"newline", "toval://attendance\n"},
      {"NUL", "toval://a\0b"sv},
      {"DEL", "toval://a\x7f"},
      {"non-ASCII", "toval://حضور"},
      {"quote", "toval://\"a\""},
      {"angle brackets", "<toval://attendance>"},
      {"backslash", "toval:\\\\attendance"},
      {"caret", "toval://a^b"},
      {"backtick", "toval://a`b"},
      {"braces", "toval://{a}"},
      {"bar", "toval://a|b"},
      {"percent without digits", "toval://a%"},
      {"percent with one digit", "toval://a%2"},
      {"percent with a non-hex digit", "toval://a%2g"},
      {"empty scheme", "://attendance"},
      {"scheme starting with a digit", "1toval://attendance"},
      {"scheme with an underscore", "to_val://attendance"},
      {"scheme with an escape", "t%6Fval://attendance"},
      {"second fragment", "toval://attendance#a#b"},
      {"bracket in a path", "toval://attendance/[x]"},
      {"bracket in a query", "toval://attendance?x=[1]"},
      {"unclosed IP literal", "http://[::1"},
      {"bad IPv6", "http://[1:2:3:4:5:6:7:8:9]"},
      {"two elisions", "http://[1::2::3]"},
      {"IPv4 octet out of range", "http://[::256.0.0.1]"},
      {"junk after an IP literal", "http://[::1]x"},
      {"port with letters", "http://example.com:8o"},
      {"second @ in authority", "http://a@b@c"},
      {"colon in a host", "http://a:1:2"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(URL::fromString(c.text).has_value()) << c.label;
  }
}

TEST(URL, EqualWhenTheirTextIs) {
  EXPECT_EQ(URL::fromString("toval://attendance"), URL::fromString("toval://attendance"));
  EXPECT_NE(URL::fromString("toval://attendance"), URL::fromString("toval://attendance/"));
  EXPECT_NE(URL::fromString("toval://attendance"), URL::fromString("TOVAL://attendance"));
}

}  // namespace
}  // namespace foundation
