#pragma once

// The user's locale and time zone, as ICU identifies them ("ar", "en_US", "Asia/Riyadh"). The
// host sets both for a run (`--locale`, `--time-zone`); until then they come from the process
// environment as ICU resolves it. Both are plain values: the ICU objects stay in the .cpp files.

#include <string>
#include <string_view>
#include <utility>

namespace foundation {

enum class CharacterDirection { leftToRight, rightToLeft };

class Locale {
 public:
  // An ICU locale id ("ar", "en_US", "ar_SA@numbers=latn") or a BCP 47 tag ("en-US"), kept in
  // ICU's canonical form. Throws std::invalid_argument, with a message naming the identifier, when
  // it is not well formed or names a language ICU does not know ("xx", "root", "").
  static Locale fromIdentifier(std::string_view identifier);

  // The host's locale for this run. Safe from any thread.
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

class TimeZone {
 public:
  // An IANA zone ("Asia/Riyadh", "UTC") or a custom offset ("GMT+03:00"), in ICU's form. Throws
  // std::invalid_argument naming the identifier when ICU does not know the zone; ICU answers
  // "Etc/Unknown" for those, so that name is refused too.
  static TimeZone fromIdentifier(std::string_view identifier);

  // The host's zone for this run; without one, the zone of the environment (TZ, /etc/localtime),
  // or UTC when ICU cannot tell it. Safe from any thread.
  static TimeZone current();
  static void setCurrent(const TimeZone& zone);

  const std::string& identifier() const { return identifier_; }

  friend bool operator==(const TimeZone&, const TimeZone&) = default;

 private:
  explicit TimeZone(std::string identifier) : identifier_(std::move(identifier)) {}

  std::string identifier_;
};

}  // namespace foundation
