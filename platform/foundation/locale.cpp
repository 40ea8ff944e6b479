#include "platform/foundation/locale.hpp"

#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace foundation {
namespace {

std::string inQuotes(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

bool isIdentifierCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '@' || c == '=' || c == ';';
}

// ICU takes nearly any text as a locale id and makes up a language of it ("en US" has language
// "en us"), so well-formedness is checked by asking ICU for the strict BCP 47 form, and the
// language by asking for its English name: ICU answers an unknown code with the code itself.
std::optional<std::string> validationProblem(std::string_view identifier, icu::Locale& parsed) {
  if (identifier.empty()) return "an empty locale identifier names no language";
  if (identifier.size() >= ULOC_FULLNAME_CAPACITY ||
      !std::all_of(identifier.begin(), identifier.end(), isIdentifierCharacter)) {
    return inQuotes(identifier) + " is not a well-formed locale identifier";
  }
  const std::string text(identifier);
  UErrorCode status = U_ZERO_ERROR;
  if (text.find('-') != std::string::npos && text.find('@') == std::string::npos) {
    parsed = icu::Locale::forLanguageTag(text, status);
  } else {
    parsed = icu::Locale(text.c_str());
    std::array<char, 4 * ULOC_FULLNAME_CAPACITY> tag{};
    uloc_toLanguageTag(parsed.getName(), tag.data(), static_cast<int32_t>(tag.size()), true,
                       &status);
  }
  if (U_FAILURE(status) || parsed.isBogus()) {
    return inQuotes(identifier) + " is not a well-formed locale identifier";
  }
  const std::string language = parsed.getLanguage();
  icu::UnicodeString displayName;
  parsed.getDisplayLanguage(icu::Locale::getEnglish(), displayName);
  std::string englishName;
  displayName.toUTF8String(englishName);
  if (language.empty() || englishName == language) {
    return "locale " + inQuotes(identifier) + " names no language ICU knows";
  }
  return std::nullopt;
}

Locale localeFromEnvironment() {
  // ICU resolves LC_ALL, LC_MESSAGES and LANG; "C" becomes en_US_POSIX, and an empty
  // environment the root locale, which has no language: take en_US_POSIX there as well.
  try {
    return Locale::fromIdentifier(icu::Locale::getDefault().getName());
  } catch (const std::invalid_argument&) {
    return Locale::fromIdentifier("en_US_POSIX");
  }
}

TimeZone zoneFromEnvironment() {
  const std::unique_ptr<icu::TimeZone> detected(icu::TimeZone::detectHostTimeZone());
  icu::UnicodeString id;
  detected->getID(id);
  std::string text;
  id.toUTF8String(text);
  try {
    return TimeZone::fromIdentifier(text);
  } catch (const std::invalid_argument&) {
    return TimeZone::fromIdentifier("UTC");
  }
}

std::mutex currentMutex;
std::optional<Locale> currentLocale;
std::optional<TimeZone> currentZone;

}  // namespace

Locale Locale::fromIdentifier(std::string_view identifier) {
  icu::Locale parsed;
  if (const auto problem = validationProblem(identifier, parsed)) {
    throw std::invalid_argument(*problem);
  }
  return Locale(parsed.getName(), parsed.getLanguage());
}

Locale Locale::current() {
  const std::lock_guard lock(currentMutex);
  if (!currentLocale) currentLocale = localeFromEnvironment();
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

TimeZone TimeZone::fromIdentifier(std::string_view identifier) {
  icu::UnicodeString unknown;
  icu::TimeZone::getUnknown().getID(unknown);
  const icu::UnicodeString requested = icu::UnicodeString::fromUTF8(
      icu::StringPiece(identifier.data(), static_cast<int32_t>(identifier.size())));
  const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(requested));
  icu::UnicodeString resolved;
  zone->getID(resolved);
  if (identifier.empty() || requested == unknown || resolved == unknown) {
    throw std::invalid_argument("unknown time zone " + inQuotes(identifier));
  }
  std::string text;
  resolved.toUTF8String(text);
  return TimeZone(std::move(text));
}

TimeZone TimeZone::current() {
  const std::lock_guard lock(currentMutex);
  if (!currentZone) currentZone = zoneFromEnvironment();
  return *currentZone;
}

void TimeZone::setCurrent(const TimeZone& zone) {
  const std::lock_guard lock(currentMutex);
  currentZone = zone;
}

}  // namespace foundation
