/*
 * Turns the bytes of a `.strings` file into a key-to-text map and answers lookups from it.
 * loadStringTable picks a path; loadFile reads it and hands the bytes to StringTable::parse, which
 * brings them to checked UTF-8 before Parser walks them once from left to right. Encoding and
 * syntax errors travel as StringTableError up to loadFile, which turns them into a warning and a
 * null table, so that the next folder or the key's fallback text can answer. The record of paths
 * already warned about is shared between calls under a mutex.
 */
#include "platform/ui/string_table.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>

#include "platform/foundation/unicode.hpp"

namespace ui {
namespace {

// The line of `text` that offset `at` falls on, counting from 1.
template <class Units>
int lineAt(Units text, std::size_t at) {
  return 1 + static_cast<int>(
                 std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

std::string decodeUTF16(std::string_view bytes, bool bigEndian) {
  // Has to come first: the loop reads bytes in pairs and would run past the view on an odd last
  // one.
  if (bytes.size() % 2 != 0) throw StringTableError(1, "UTF-16 text with an odd number of bytes");
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    // Where char is signed, a byte such as 0xE9 would sign-extend without this cast and fill the
    // other half of the unit with ones. The bytes 06 27 give 0x0627 as big-endian and 0x2706 as
    // little-endian.
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    units += static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
  }
  if (const auto bad = foundation::firstIllFormed(std::u16string_view(units)))
    throw StringTableError(lineAt(std::u16string_view(units), *bad), "unpaired UTF-16 surrogate");
  // Ill-formed units have thrown above, so the result is dereferenced without a test.
  return *foundation::toUtf8(units, foundation::IllFormed::reject);
}

// Rejects malformed UTF-8 (overlong forms, surrogates, beyond U+10FFFF), naming the line.
void checkUTF8(std::string_view text) {
  if (const auto bad = foundation::firstIllFormed(text))
    throw StringTableError(lineAt(text, *bad), "text is not valid UTF-8");
}

// The characters the old property-list format allows in an unquoted string.
bool isUnquotedCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$' || c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The reported lines are right as long as position_ moves through advance(), which also counts
// newlines. Working byte by byte suits UTF-8: the bytes of a multi-byte character are 0x80 or
// above and cannot equal a quote, slash or backslash. The parser holds a view, so the text must
// outlive it.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::map<std::string, std::string> entries() {
    std::map<std::string, std::string> entries;
    skipSpace();
    while (!atEnd()) {
      std::string key = string("key");
      // Taken before skipSpace, so a missing '=' is reported on the line where the key ends, not
      // on that of whatever follows.
      const int keyLine = line_;
      skipSpace();
      std::string value;
      if (peek() == ';') {
        value = key;  // `"key";` stands for `"key" = "key";`
      } else {
        if (peek() != '=') fail(keyLine, "expected '=' or ';' after the key \"" + key + "\"");
        advance();
        skipSpace();
        value = string("value");
        const int valueLine = line_;
        skipSpace();
        if (peek() != ';') fail(valueLine, "expected ';' after the value of \"" + key + "\"");
      }
      advance();
      // A repeated key overwrites, so the last entry in the text wins.
      entries[std::move(key)] = std::move(value);
      skipSpace();
    }
    return entries;
  }

 private:
  [[noreturn]] static void fail(int line, const std::string& message) {
    throw StringTableError(line, message);
  }

  bool atEnd() const { return position_ >= text_.size(); }
  // Gives '\0' past the end, which spares callers a bounds test when looking ahead. The text may
  // hold a real NUL, so the end itself is decided by atEnd().
  char peek(std::size_t ahead = 0) const {
    return position_ + ahead < text_.size() ? text_[position_ + ahead] : '\0';
  }
  char advance() {
    const char c = text_[position_++];
    if (c == '\n') ++line_;
    return c;
  }

  void skipSpace() {
    while (!atEnd()) {
      const char c = peek();
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
        advance();
      } else if (c == '/' && peek(1) == '/') {
        while (!atEnd() && peek() != '\n') advance();
      } else if (c == '/' && peek(1) == '*') {
        const int start = line_;
        advance(), advance();
        while (!(peek() == '*' && peek(1) == '/')) {
          if (atEnd()) fail(start, "unterminated comment");
          advance();
        }
        advance(), advance();
      } else {
        return;
      }
    }
  }

  // Reads a quoted or a bare token. `/` may stand in a bare one, but entries() skips space and
  // comments before calling, so `//` opens a comment at the start of a token and is plain text
  // inside it: `a//b` is one token. An empty text has to be written as `""`.
  std::string string(const char* what) {
    if (peek() == '"') return quoted();
    std::string unquoted;
    while (!atEnd() && isUnquotedCharacter(peek())) unquoted += advance();
    if (unquoted.empty()) {
      if (atEnd()) fail(line_, std::string("expected a ") + what + ", found the end of the text");
      fail(line_, std::string("expected a ") + what + ", found '" + peek() + "'");
    }
    return unquoted;
  }

  // Raw line breaks are accepted inside the quotes, so a lost closing quote can swallow the rest
  // of the text; that error therefore names the line of the opening quote.
  std::string quoted() {
    const int start = line_;
    advance();
    std::string out;
    while (true) {
      if (atEnd()) fail(start, "unterminated string");
      const char c = advance();
      if (c == '"') return out;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (atEnd()) fail(start, "unterminated string");
      const char escape = advance();
      switch (escape) {
        case '"':
        case '\'':
        case '\\':
          out += escape;
          break;
        case 'n':
          out += '\n';
          break;
        case 't':
          out += '\t';
          break;
        case 'r':
          out += '\r';
          break;
        case 'a':
          out += '\a';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'v':
          out += '\v';
          break;
        case 'u':
        case 'U':
          foundation::appendUtf8(out, codePoint());
          break;
        default:
          fail(line_, std::string("unknown escape \\") + escape);
      }
    }
  }

  // After `\u`: four hex digits, a UTF-16 unit; a high surrogate must be followed by its low one.
  char32_t codePoint() {
    std::u16string units(1, static_cast<char16_t>(hexUnit()));
    if (units[0] >= 0xD800 && units[0] <= 0xDBFF && peek() == '\\' &&
        (peek(1) == 'u' || peek(1) == 'U')) {
      advance(), advance();
      units += static_cast<char16_t>(hexUnit());
    }
    const foundation::Decoded decoded = foundation::decodeUtf16(units, 0);
    // The decoded character must account for every unit read, so a high surrogate followed by an
    // escape that is not its low half is refused rather than half dropped.
    if (!decoded.wellFormed || decoded.length != units.size())
      fail(line_, "unpaired surrogate in a \\u escape");
    return decoded.codePoint;
  }

  char32_t hexUnit() {
    char32_t unit = 0;
    for (int i = 0; i < 4; ++i) {
      // Looks before consuming, so a closing quote or the end of the text, both -1 here, fails
      // without being swallowed. The digits 0627 build up as 0x0, 0x06, 0x062, 0x0627.
      const int digit = hexValue(peek());
      if (digit < 0) fail(line_, "a \\u escape needs four hex digits");
      advance();
      unit = unit << 4 | static_cast<char32_t>(digit);
    }
    return unit;
  }

  std::string_view text_;
  std::size_t position_ = 0;
  int line_ = 1;
};

// A formatted entry's argument goes where `%@` or `%1$@` stands; `%%` is a percent sign.
std::string format(const std::string& entry, const std::string& argument) {
  // One pass over the entry: the argument is appended and not scanned again, so a `%@` inside it
  // stays as it is. The jumps in `i` are one short of the match, as the loop adds the last step.
  std::string out;
  for (std::size_t i = 0; i < entry.size(); ++i) {
    if (entry[i] != '%') {
      out += entry[i];
    } else if (entry.compare(i, 2, "%@") == 0) {
      out += argument, i += 1;
    } else if (entry.compare(i, 4, "%1$@") == 0) {
      out += argument, i += 3;
    } else if (entry.compare(i, 2, "%%") == 0) {
      out += '%', i += 1;
    } else {
      // Anything else after a percent sign is kept as written: `%d` stays `%d`, and a `%` at the
      // very end stays too.
      out += '%';
    }
  }
  return out;
}

std::string languageOf(std::string_view locale) {
  // "ar_SA.UTF-8" gives "ar" and "zh-Hant" gives "zh"; with no separator the whole name is kept.
  std::string language(locale.substr(0, locale.find_first_of("_-@.")));
  for (char& c : language) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return language;
}

// `where` is the path, or the path and the line.
void warnOnce(const std::filesystem::path& path, const std::string& where,
              const std::string& message) {
  static std::mutex mutex;
  static std::set<std::string> reported;
  const std::lock_guard lock(mutex);
  // Keyed by the path without the line, so a different error found later in the same file stays
  // silent.
  if (!reported.insert(path.string()).second) return;
  std::fprintf(stderr, "warning: %s: %s; the table is ignored\n", where.c_str(), message.c_str());
}

std::shared_ptr<const StringTable> loadFile(const std::filesystem::path& path) {
  // With an error code, status() does not throw. A file that is not there returns null without a
  // warning, since a bundle need not have a folder for each language.
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status)) return nullptr;
  if (!std::filesystem::is_regular_file(status)) {
    warnOnce(path, path.string(), "not a regular file");
    return nullptr;
  }
  std::ifstream file(path, std::ios::binary);
  std::string contents;
  if (file) contents.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (!file.is_open() || file.bad()) {
    warnOnce(path, path.string(), "cannot be read");
    return nullptr;
  }
  try {
    return std::make_shared<const StringTable>(StringTable::parse(contents));
  } catch (const StringTableError& bad) {
    warnOnce(path, path.string() + ":" + std::to_string(bad.line()), bad.message());
    return nullptr;
  }
}

}  // namespace

StringTable StringTable::parse(std::string_view text) {
  // Declared outside the branch because `text` becomes a view of it and must stay valid until
  // parsing ends.
  std::string decoded;
  if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
    decoded = decodeUTF16(text.substr(2), text[0] == '\xFE');
    text = decoded;
  } else if (text.starts_with("\xEF\xBB\xBF")) {
    text.remove_prefix(3);
  }
  checkUTF8(text);
  return StringTable(Parser(text).entries());
}

std::optional<std::string> StringTable::lookUp(const std::string& key) const {
  const auto found = entries_.find(key);
  if (found == entries_.end()) return std::nullopt;
  return found->second;
}

std::string StringTable::localized(const LocalizedStringKey& key) const {
  const auto entry = lookUp(key.tableKey());
  if (!entry) return key.fallbackText();
  // An entry for a plain key is returned untouched, so its `%%` stays two characters.
  return key.isFormatted() ? format(*entry, *key.argument()) : *entry;
}

std::string localized(const LocalizedStringKey& key, const StringTable* table) {
  return table != nullptr ? table->localized(key) : key.fallbackText();
}

std::shared_ptr<const StringTable> loadStringTable(const std::filesystem::path& bundle,
                                                   std::string_view locale) {
  const std::string language = languageOf(locale);
  if (!language.empty()) {
    // Null stands for a missing table and a rejected one alike; both go on to Base.lproj.
    if (auto table = loadFile(bundle / (language + ".lproj") / "Localizable.strings")) return table;
  }
  return loadFile(bundle / "Base.lproj" / "Localizable.strings");
}

}  // namespace ui
