#pragma once

// The user's locale, as ICU identifies it ("ar", "en_US"). The host sets it for a run
// (`--locale`); until then it comes from the process environment.

#include <string>
#include <string_view>
#include <utility>

namespace foundation {

enum class CharacterDirection { leftToRight, rightToLeft };

class Locale {
 public:
  // An ICU locale id ("ar", "en_US", "ar_SA@numbers=latn") or a BCP 47 tag ("en-US",
  // "ar-SA-u-nu-latn"), kept in ICU's canonical form ("zh_Hant_TW", "iw" -> "he"). ICU decides:
  // throws std::invalid_argument, with a message naming the identifier, for one it cannot read or
  // whose language it knows no name for ("en US", "root", "xx", "").
  static Locale fromIdentifier(std::string_view identifier);

  // The calling thread's world scope's locale (world_scope.hpp), else the host's for this run;
  // until the host sets one, ICU's default locale of the environment (LC_ALL, LC_MESSAGES, LANG),
  // or en_US_POSIX. Safe from any thread.
  static Locale current();
  static void setCurrent(const Locale& locale);

  const std::string& identifier() const { return identifier_; }
  const std::string& languageCode() const { return languageCode_; }
  // The direction text and layout run in for this locale's language.
  CharacterDirection layoutDirection() const { return characterDirection(languageCode_); }

  // Right to left for Arabic, Hebrew (also its old code "iw"), Persian and Urdu, the languages the
  // stand-in device mirrors for; left to right for every other language.
  static CharacterDirection characterDirection(std::string_view languageCode);

  friend bool operator==(const Locale&, const Locale&) = default;

 private:
  Locale(std::string identifier, std::string languageCode)
      : identifier_(std::move(identifier)), languageCode_(std::move(languageCode)) {}

  std::string identifier_;
  std::string languageCode_;
};

}  // namespace foundation
