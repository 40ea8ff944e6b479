/*
 * Checks a string against the RFC 3986 grammar and records where its scheme, host and path lie.
 * Parsing first checks the characters and escapes of the whole text, then moves a position from
 * left to right through scheme, authority, path, query and fragment, giving up at the first part
 * that breaks a rule. User info, port, query and fragment are checked but not recorded; they
 * remain only in the full text. The accessors cut their part out of the stored text when called,
 * and percent-decoding happens there, after the delimiters have been found, so an escaped
 * delimiter never splits a component.
 */
#include "platform/foundation/url.hpp"

#include <algorithm>

namespace foundation {
namespace {

// Character classes of RFC 3986, section 2.
bool isAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isHexDigit(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isUnreserved(char c) {
  return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool isSubDelim(char c) {
  return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos;
}
bool isGenDelim(char c) {
  return std::string_view(":/?#[]@").find(c) != std::string_view::npos;
}

// The caller must pass a hex digit; anything else falls through to the last line and yields a
// meaningless number.
int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// Every character is one a URL may hold, and every '%' starts an escape of two hex digits; after
// this, a component check only has to rule out the delimiters its component may not hold.
bool hasOnlyURLCharacters(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      if (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2]))
        return false;
      i += 2;
    } else if (!isUnreserved(c) && !isSubDelim(c) && !isGenDelim(c)) {
      return false;
    }
  }
  return true;
}

// `extra` lists the delimiters the component may hold besides unreserved, sub-delims and escapes.
bool consistsOf(std::string_view component, std::string_view extra) {
  // '%' passes unexamined because hasOnlyURLCharacters has already checked the two digits after
  // it; that check must come first.
  for (const char c : component) {
    if (c != '%' && !isUnreserved(c) && !isSubDelim(c) && extra.find(c) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

bool isScheme(std::string_view text) {
  if (text.empty() || !isAlpha(text.front())) return false;
  for (const char c : text) {
    if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

// dec-octet "." dec-octet "." dec-octet "." dec-octet, without leading zeros.
bool isIPv4Address(std::string_view text) {
  int octets = 0;
  std::size_t i = 0;
  while (true) {
    const std::size_t start = i;
    int value = 0;
    // Stopping at three digits keeps the value at 999 or less, so it cannot overflow. A fourth
    // digit is left in place and fails the check for '.' or for the end of the text.
    while (i < text.size() && isDigit(text[i]) && i - start < 3)
      value = value * 10 + (text[i++] - '0');
    const std::size_t length = i - start;
    // A lone "0" is accepted, while "01" is refused for its leading zero.
    if (length == 0 || value > 255 || (length > 1 && text[start] == '0')) return false;
    if (++octets == 4) return i == text.size();
    if (i >= text.size() || text[i] != '.') return false;
    ++i;
  }
}

// Eight groups of one to four hex digits, the last two of which may be an IPv4 address, with at
// most one "::" standing for one or more zero groups.
bool isIPv6Address(std::string_view text) {
  const std::size_t elision = text.find("::");
  // Searching from one past the first match also catches overlapping pairs, so ":::" is refused.
  if (elision != std::string_view::npos && text.find("::", elision + 1) != std::string_view::npos) {
    return false;
  }
  auto countGroups = [](std::string_view part, bool mayEndInIPv4, int& groups) {
    groups = 0;
    // An empty side of "::" is valid and counts no groups, as in "::1". Without "::", empty text
    // still fails because the total must be 8.
    if (part.empty()) return true;
    std::size_t start = 0;
    while (true) {
      const std::size_t colon = part.find(':', start);
      const std::string_view group = part.substr(start, colon - start);
      // A dotted address is 32 bits, the size of two groups, and may stand only at the very end;
      // that is why the part before "::" is counted with this turned off.
      if (colon == std::string_view::npos && mayEndInIPv4 &&
          group.find('.') != std::string_view::npos) {
        if (!isIPv4Address(group)) return false;
        groups += 2;
        return true;
      }
      // An empty group here means a stray single colon, as in "1:" or ":1".
      if (group.empty() || group.size() > 4) return false;
      for (const char c : group) {
        if (!isHexDigit(c)) return false;
      }
      ++groups;
      if (colon == std::string_view::npos) return true;
      start = colon + 1;
    }
  };
  int groups = 0;
  if (elision == std::string_view::npos) return countGroups(text, true, groups) && groups == 8;
  int before = 0;
  int after = 0;
  // At most seven written groups leave at least one for "::" to stand for: "1:2:3:4:5:6:7::"
  // passes, and an eighth group would not.
  return countGroups(text.substr(0, elision), false, before) &&
         countGroups(text.substr(elision + 2), true, after) && before + after <= 7;
}

// "v" 1*HEXDIG "." 1*( unreserved / sub-delims / ":" )
bool isIPvFuture(std::string_view text) {
  if (text.size() < 4 || (text[0] != 'v' && text[0] != 'V')) return false;
  const std::size_t dot = text.find('.');
  if (dot == std::string_view::npos || dot == 1 || dot + 1 == text.size()) return false;
  for (std::size_t i = 1; i < dot; ++i) {
    if (!isHexDigit(text[i])) return false;
  }
  const std::string_view rest = text.substr(dot + 1);
  for (const char c : rest) {
    if (!isUnreserved(c) && !isSubDelim(c) && c != ':') return false;
  }
  return true;
}

// Reads two characters past each '%' without a bounds check, so the text must have passed
// hasOnlyURLCharacters. Components are cut only at delimiters, which cannot fall inside an escape.
// "%41" becomes 4 * 16 + 1 = 65, 'A'; the decoded bytes need not be valid UTF-8.
std::string percentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::optional<URL> URL::fromString(std::string_view text) {
  if (text.empty() || !hasOnlyURLCharacters(text)) return std::nullopt;
  URL url{std::string(text)};

  // A ':' before any '/', '?' or '#' ends a scheme; a relative reference cannot hold one there.
  std::size_t position = 0;
  // In "a/b:c" the '/' comes first, so the colon belongs to the path and there is no scheme;
  // "1a:b" is refused because its would-be scheme starts with a digit.
  const std::size_t firstDelimiter = text.find_first_of(":/?#");
  if (firstDelimiter != std::string_view::npos && text[firstDelimiter] == ':') {
    if (!isScheme(text.substr(0, firstDelimiter))) return std::nullopt;
    // Parts are kept as offsets, not views, so they stay right when the URL and its string are
    // copied or moved.
    url.scheme_ = Span{0, firstDelimiter};
    position = firstDelimiter + 1;
  }

  if (text.substr(position, 2) == "//") {
    const std::size_t begin = position + 2;
    const std::size_t end = std::min(text.find_first_of("/?#", begin), text.size());
    std::string_view authority = text.substr(begin, end - begin);
    std::size_t hostBegin = begin;

    // The first '@' ends the user info. A second one stays in the host part, where it is refused.
    const std::size_t at = authority.find('@');
    if (at != std::string_view::npos) {
      if (!consistsOf(authority.substr(0, at), ":")) return std::nullopt;
      authority.remove_prefix(at + 1);
      hostBegin += at + 1;
    }
    std::string_view rest;
    Span hostSpan{hostBegin, 0};
    if (!authority.empty() && authority.front() == '[') {
      const std::size_t close = authority.find(']');
      if (close == std::string_view::npos) return std::nullopt;
      const std::string_view literal = authority.substr(1, close - 1);
      if (!isIPv6Address(literal) && !isIPvFuture(literal)) return std::nullopt;
      hostSpan = Span{hostBegin + 1, literal.size()};
      rest = authority.substr(close + 1);
    } else {
      const std::size_t colon = authority.find(':');
      const std::string_view host = authority.substr(0, std::min(colon, authority.size()));
      if (!consistsOf(host, "")) return std::nullopt;
      hostSpan = Span{hostBegin, host.size()};
      rest = authority.substr(host.size());
    }
    // What follows the host must be a port: a colon and any number of digits, including none. Its
    // numeric range is not checked.
    if (!rest.empty()) {
      if (rest.front() != ':') return std::nullopt;
      for (const char c : rest.substr(1)) {
        if (!isDigit(c)) return std::nullopt;
      }
    }
    if (hostSpan.length > 0) url.host_ = hostSpan;
    position = end;
  }

  // An empty path is valid and gets a span of length zero. Brackets, which pass the whole-text
  // check, are refused here.
  const std::size_t pathEnd = std::min(text.find_first_of("?#", position), text.size());
  if (!consistsOf(text.substr(position, pathEnd - position), ":@/")) return std::nullopt;
  url.path_ = Span{position, pathEnd - position};
  position = pathEnd;

  const std::size_t hash = text.find('#', position);
  if (position < text.size() && text[position] == '?') {
    const std::size_t queryEnd = std::min(hash, text.size());
    if (!consistsOf(text.substr(position + 1, queryEnd - position - 1), ":@/?")) {
      return std::nullopt;
    }
  }
  // '#' is not among the extra characters, so a second one makes the text invalid.
  if (hash != std::string_view::npos && !consistsOf(text.substr(hash + 1), ":@/?")) {
    return std::nullopt;
  }
  return url;
}

std::optional<std::string> URL::scheme() const {
  if (!scheme_) return std::nullopt;
  return std::string(view(*scheme_));
}

std::optional<std::string> URL::host() const {
  if (!host_) return std::nullopt;
  return percentDecoded(view(*host_));
}

std::string URL::path() const {
  std::string_view path = view(path_);
  // One slash is removed, and before decoding, so an escaped slash at the end survives: "/a/"
  // gives "/a", but "/a%2F" gives "/a/".
  if (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return percentDecoded(path);
}

}  // namespace foundation
