#pragma once

// A URL reference as the phone's failable `URL(string:)` accepts it: an RFC 3986 URI or relative
// reference made only of the characters a URL may hold. Text with anything else (a space, a
// control character, non-ASCII, one of "<>\^`{|}, a bad percent escape, a '[' outside a host, a
// second '#') is no URL; nothing is escaped for the caller.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace foundation {

class URL {
 public:
  static std::optional<URL> fromString(std::string_view text);

  const std::string& absoluteString() const { return text_; }
  // As written, without the ':'; absent for a relative reference.
  std::optional<std::string> scheme() const;
  // Percent-decoded, without the brackets of an IP literal; absent when there is no authority or
  // its host is empty ("file:///tmp").
  std::optional<std::string> host() const;
  // Percent-decoded, and like the phone without a trailing '/' unless the path is just "/".
  std::string path() const;

  friend bool operator==(const URL& a, const URL& b) { return a.text_ == b.text_; }

 private:
  struct Span {
    std::size_t begin = 0;
    std::size_t length = 0;
  };

  explicit URL(std::string text) : text_(std::move(text)) {}
  std::string_view view(Span span) const {
    return std::string_view(text_).substr(span.begin, span.length);
  }

  std::string text_;
  std::optional<Span> scheme_;
  std::optional<Span> host_;
  Span path_;
};

}  // namespace foundation
