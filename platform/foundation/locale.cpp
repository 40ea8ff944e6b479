#include "platform/foundation/locale.hpp"

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/foundation/ascii.hpp"
#include "platform/foundation/internationalization_engine.hpp"
#include "platform/foundation/world_scope.hpp"

namespace foundation {
namespace {

// ICU keeps ids shorter than its ULOC_FULLNAME_CAPACITY of 157 bytes.
constexpr std::size_t kMaximumIdentifierLength = 156;

using ascii::isAlphanumeric;
using ascii::isDigit;
using ascii::isLetter;
using ascii::lowercased;
using ascii::uppercased;

bool isSeparator(char c) {
  return c == '_' || c == '-';
}

bool allOf(std::string_view text, bool (*predicate)(char)) {
  return std::all_of(text.begin(), text.end(), predicate);
}

// The subtag grammar ICU ids and BCP 47 tags share: language, script, region, variants.
bool isLanguage(std::string_view subtag) {
  return ((subtag.size() >= 2 && subtag.size() <= 3) ||
          (subtag.size() >= 5 && subtag.size() <= 8)) &&
         allOf(subtag, isLetter);
}
bool isScript(std::string_view subtag) {
  return subtag.size() == 4 && allOf(subtag, isLetter);
}
bool isRegion(std::string_view subtag) {
  return (subtag.size() == 2 && allOf(subtag, isLetter)) ||
         (subtag.size() == 3 && allOf(subtag, isDigit));
}
bool isVariant(std::string_view subtag) {
  return ((subtag.size() >= 5 && subtag.size() <= 8) ||
          (subtag.size() == 4 && isDigit(subtag[0]))) &&
         allOf(subtag, isAlphanumeric);
}

struct Subtag {
  std::string_view text;
  char separator;  // before it; '\0' for the first
};

std::vector<Subtag> subtagsOf(std::string_view base) {
  std::vector<Subtag> subtags;
  char separator = '\0';
  std::size_t start = 0;
  for (std::size_t i = 0; i <= base.size(); ++i) {
    if (i == base.size() || isSeparator(base[i])) {
      subtags.push_back({base.substr(start, i - start), separator});
      if (i < base.size()) separator = base[i];
      start = i + 1;
    }
  }
  return subtags;
}

struct ParsedLocale {
  std::string identifier;
  std::string language;
};

// "zh-hant-tw" -> "zh_Hant_TW", "de-1996" -> "de__1996": ICU writes an empty region before a
// variant, so that form is read too.
std::optional<ParsedLocale> parseBase(const std::vector<Subtag>& subtags) {
  if (!isLanguage(subtags[0].text)) return std::nullopt;
  ParsedLocale parsed{lowercased(subtags[0].text), lowercased(subtags[0].text)};
  // ICU reads "und" as its root locale, which has no language.
  if (parsed.language == "und") return std::nullopt;
  std::size_t i = 1;
  if (i < subtags.size() && isScript(subtags[i].text)) {
    parsed.identifier += '_';
    parsed.identifier += ascii::upper(subtags[i].text[0]);
    parsed.identifier += lowercased(subtags[i].text.substr(1));
    ++i;
  }
  bool hasRegion = false;
  bool emptyRegion = false;
  if (i < subtags.size() && isRegion(subtags[i].text)) {
    parsed.identifier += '_' + uppercased(subtags[i].text);
    hasRegion = true;
    ++i;
  } else if (i + 1 < subtags.size() && subtags[i].text.empty() && subtags[i].separator == '_' &&
             subtags[i + 1].separator == '_') {
    emptyRegion = true;
    ++i;
  }
  std::vector<std::string> variants;
  for (; i < subtags.size(); ++i) {
    if (!isVariant(subtags[i].text)) return std::nullopt;
    std::string variant = uppercased(subtags[i].text);
    if (std::find(variants.begin(), variants.end(), variant) != variants.end()) return std::nullopt;
    variants.push_back(std::move(variant));
  }
  if (emptyRegion && variants.empty()) return std::nullopt;
  // In order, as ICU puts a tag's variants ("sl-rozaj-biske" -> "sl__BISKE_ROZAJ").
  std::sort(variants.begin(), variants.end());
  for (std::size_t v = 0; v < variants.size(); ++v) {
    parsed.identifier += v == 0 && !hasRegion ? "__" : "_";
    parsed.identifier += variants[v];
  }
  return parsed;
}

bool isKeywordValueCharacter(char c) {
  return isAlphanumeric(c) || isSeparator(c);
}

// "numbers=latn;calendar=islamic" -> "@calendar=islamic;numbers=latn": keys lowercased and in
// order, values kept, as ICU writes them.
std::optional<std::string> parseKeywords(std::string_view text) {
  std::vector<std::pair<std::string, std::string_view>> keywords;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(';', start), text.size());
    const std::string_view keyword = text.substr(start, end - start);
    const std::size_t equals = keyword.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view key = keyword.substr(0, equals);
    const std::string_view value = keyword.substr(equals + 1);
    if (key.empty() || value.empty() || !allOf(key, isAlphanumeric) ||
        !allOf(value, isKeywordValueCharacter)) {
      return std::nullopt;
    }
    keywords.emplace_back(lowercased(key), value);
    start = end + 1;
  }
  std::sort(keywords.begin(), keywords.end());
  const auto sameKey = [](const auto& a, const auto& b) { return a.first == b.first; };
  if (std::adjacent_find(keywords.begin(), keywords.end(), sameKey) != keywords.end()) {
    return std::nullopt;
  }
  std::string out;
  for (const auto& [key, value] : keywords) {
    out += out.empty() ? '@' : ';';
    out += key;
    out += '=';
    out += value;
  }
  return out;
}

enum class Reading { parsed, malformed, languageTag };

Reading readIdentifier(std::string_view identifier, ParsedLocale& parsed) {
  if (identifier.empty() || identifier.size() > kMaximumIdentifierLength) {
    return Reading::malformed;
  }
  const std::size_t at = identifier.find('@');
  const std::string_view base = identifier.substr(0, at);
  if (!std::all_of(base.begin(), base.end(),
                   [](char c) { return isAlphanumeric(c) || isSeparator(c); })) {
    return Reading::malformed;
  }
  const std::vector<Subtag> subtags = subtagsOf(base);
  // A one-letter subtag opens a BCP 47 extension ("-u-nu-latn") or private use ("-x-..."), whose
  // mapping to ICU keywords is ICU's own.
  if (at == std::string_view::npos &&
      std::any_of(subtags.begin(), subtags.end(),
                  [](const Subtag& s) { return s.text.size() == 1; })) {
    return Reading::languageTag;
  }
  auto parsedBase = parseBase(subtags);
  if (!parsedBase) return Reading::malformed;
  if (at != std::string_view::npos) {
    const auto keywords = parseKeywords(identifier.substr(at + 1));
    if (!keywords) return Reading::malformed;
    parsedBase->identifier += *keywords;
  }
  parsed = std::move(*parsedBase);
  return Reading::parsed;
}

[[noreturn]] void throwMalformed(std::string_view identifier) {
  throw std::invalid_argument("\"" + std::string(identifier) +
                              "\" is not a well-formed locale identifier");
}

std::mutex currentMutex;
std::optional<Locale> currentLocale;

Locale localeFromEnvironment() {
  // ICU takes "C" for en_US_POSIX, and an empty environment for its root locale, which has no
  // language: en_US_POSIX there as well.
  try {
    return Locale::fromIdentifier(internationalization().defaultLocaleIdentifier());
  } catch (const std::invalid_argument&) {
    return Locale::fromIdentifier("en_US_POSIX");
  }
}

}  // namespace

Locale Locale::fromIdentifier(std::string_view identifier) {
  ParsedLocale parsed;
  switch (readIdentifier(identifier, parsed)) {
    case Reading::parsed:
      break;
    case Reading::malformed:
      throwMalformed(identifier);
    case Reading::languageTag: {
      const auto converted = internationalization().localeIdentifierForLanguageTag(identifier);
      // ICU's form of a tag has its extensions after '@', so it is never read as a tag again.
      if (!converted || readIdentifier(*converted, parsed) != Reading::parsed) {
        throwMalformed(identifier);
      }
      break;
    }
  }
  return Locale(std::move(parsed.identifier), std::move(parsed.language));
}

Locale Locale::current() {
  if (const ThreadWorld* world = WorldScope::current(); world && world->locale) {
    return *world->locale;
  }
  {
    const std::lock_guard lock(currentMutex);
    if (currentLocale) return *currentLocale;
  }
  // Read outside the lock: the executable may be loading ICU's module meanwhile.
  Locale fromEnvironment = localeFromEnvironment();
  const std::lock_guard lock(currentMutex);
  if (!currentLocale) currentLocale = std::move(fromEnvironment);
  return *currentLocale;
}

void Locale::setCurrent(const Locale& locale) {
  const std::lock_guard lock(currentMutex);
  currentLocale = locale;
}

CharacterDirection Locale::characterDirection(std::string_view languageCode) {
  constexpr std::array<std::string_view, 5> rightToLeft = {"ar", "fa", "he", "iw", "ur"};
  return std::find(rightToLeft.begin(), rightToLeft.end(), languageCode) != rightToLeft.end()
             ? CharacterDirection::rightToLeft
             : CharacterDirection::leftToRight;
}

}  // namespace foundation
