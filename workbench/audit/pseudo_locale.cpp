#include "workbench/audit/pseudo_locale.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/foundation/unicode.hpp"

namespace host {
namespace {

constexpr char32_t kTatweel = U'\u0640';
constexpr char32_t kShadda = U'\u0651';
// Fatha, kasra, damma, sukun, then a shadda with a fatha: marks above and below the letters, one
// stacked, so ink rises and falls past the bare text's.
constexpr std::array<std::array<char32_t, 2>, 5> kMarks{
    {{U'\u064E', 0}, {U'\u0650', 0}, {U'\u064F', 0}, {U'\u0652', 0}, {kShadda, U'\u064E'}}};
// Tatweels a character of the text: a tatweel is about half as wide as an average letter, and
// three for every four characters made the extension's texts 1.37 to 1.49 times as wide (Noto Sans
// Arabic UI at 15 pt, measured by the pseudo-locale's tests).
constexpr double kTatweelsPerCharacter = 0.75;

bool isArabicLetter(char32_t c) {
  return (c >= U'\u0620' && c <= U'\u064A') || c == U'\u066E' || c == U'\u066F' ||
         (c >= U'\u0671' && c <= U'\u06D3') || c == U'\u06D5';
}

bool isArabicMark(char32_t c) {
  return (c >= U'\u064B' && c <= U'\u065F') || c == U'\u0670' || (c >= U'\u06D6' && c <= U'\u06ED');
}

// Whether the letter joins the letter after it (Unicode's dual-joining letters of the basic
// block, and the dual-joining Persian and Urdu letters): a tatweel may stretch that join.
bool joinsNext(char32_t c) {
  switch (c) {
    case U'\u0621':  // hamza joins nothing
    case U'\u0622':
    case U'\u0623':
    case U'\u0624':
    case U'\u0625':
    case U'\u0627':
    case U'\u0629':
    case U'\u062F':
    case U'\u0630':
    case U'\u0631':
    case U'\u0632':
    case U'\u0648':
      return false;
    default:
      break;
  }
  if (c >= U'\u0620' && c <= U'\u064A') return true;
  return c == U'\u067E' || c == U'\u0686' || c == U'\u06A9' || c == U'\u06AF' || c == U'\u06CC';
}

// A piece of the text: a run of characters, or a format specifier kept whole.
struct Piece {
  std::u32string characters;
  std::string specifier;
};

std::vector<Piece> pieces(std::string_view text) {
  constexpr std::array<std::string_view, 3> kSpecifiers{"%1$@", "%@", "%%"};
  std::vector<Piece> out(1);
  for (std::size_t at = 0; at < text.size();) {
    const std::string_view rest = text.substr(at);
    const auto specifier = std::find_if(kSpecifiers.begin(), kSpecifiers.end(),
                                        [&](std::string_view s) { return rest.starts_with(s); });
    if (specifier != kSpecifiers.end()) {
      out.push_back({{}, std::string(*specifier)});
      out.push_back({});
      at += specifier->size();
      continue;
    }
    const foundation::Decoded step = foundation::decodeUtf8(text, at);
    out.back().characters += step.codePoint;
    at += step.length;
  }
  return out;
}

}  // namespace

std::string pseudoText(std::string_view text) {
  std::vector<Piece> parts = pieces(text);
  std::size_t characters = 0;
  for (const Piece& part : parts) {
    for (const char32_t c : part.characters) characters += c != U' ';
  }
  // Where a tatweel may go: after a letter (and its marks) that joins the letter after it.
  struct Join {
    std::size_t part, after;
  };
  std::vector<Join> joins;
  std::size_t letters = 0;
  for (std::size_t p = 0; p < parts.size(); ++p) {
    std::u32string& run = parts[p].characters;
    std::u32string marked;
    for (std::size_t i = 0; i < run.size(); ++i) {
      const char32_t c = run[i];
      if (c >= U'0' && c <= U'9') {
        marked += static_cast<char32_t>(U'\u0660' + (c - U'0'));
        continue;
      }
      marked += c;
      if (!isArabicLetter(c)) continue;
      std::size_t next = i + 1;
      if (next < run.size() && isArabicMark(run[next])) {
        while (next < run.size() && isArabicMark(run[next])) marked += run[next++];
        i = next - 1;
      } else {
        for (const char32_t mark : kMarks[letters % kMarks.size()]) {
          if (mark != 0) marked += mark;
        }
      }
      ++letters;
      if (joinsNext(c) && next < run.size() && isArabicLetter(run[next]))
        joins.push_back({p, marked.size()});
    }
    run = std::move(marked);
  }
  const auto tatweels = static_cast<std::size_t>(
      std::lround(kTatweelsPerCharacter * static_cast<double>(characters)));
  if (tatweels > 0 && joins.empty()) {
    parts.back().characters += U' ';
    parts.back().characters.append(tatweels, kTatweel);
  } else if (tatweels > 0) {
    // Spread along the text: join k of n takes its share of the tatweels, from the last join
    // back, so inserting keeps the earlier positions valid.
    for (std::size_t k = joins.size(); k-- > 0;) {
      const std::size_t share = (tatweels * (k + 1)) / joins.size() - (tatweels * k) / joins.size();
      parts[joins[k].part].characters.insert(joins[k].after, share, kTatweel);
    }
  }
  std::string out;
  for (const Piece& part : parts) {
    for (const char32_t c : part.characters) foundation::appendUtf8(out, c);
    out += part.specifier;
  }
  return out;
}

std::map<std::string, std::string> pseudoEntries(const std::vector<ui::LocalizedStringKey>& keys,
                                                 const ui::StringTable* base) {
  std::map<std::string, std::string> entries;
  for (const ui::LocalizedStringKey& key : keys) {
    const std::string tableKey = key.tableKey();
    if (entries.contains(tableKey)) continue;
    const std::optional<std::string> own = base != nullptr ? base->lookUp(tableKey) : std::nullopt;
    entries.emplace(tableKey, pseudoText(own.value_or(tableKey)));
  }
  return entries;
}

std::string stringsFile(const std::map<std::string, std::string>& entries) {
  const auto quoted = [](const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += c;
      } else if (c == '\n') {
        out += "\\n";
      } else {
        out += c;
      }
    }
    return out + "\"";
  };
  std::string file = "/* The pseudo-locale of the extension's texts, made by the audit. */\n";
  for (const auto& [key, value] : entries) file += quoted(key) + " = " + quoted(value) + ";\n";
  return file;
}

}  // namespace host
