#pragma once

// The user's locale and time zone, as ICU identifies them ("ar", "en_US", "Asia/Riyadh"). The
// host sets both for a run (`--locale`, `--time-zone`); until then they come from the process
// environment. Both are plain values, checked and put in ICU's form without loading ICU.

#include <string>
#include <string_view>
#include <utility>

namespace foundation {

enum class CharacterDirection { leftToRight, rightToLeft };

class Locale {
 public:
  // An ICU locale id ("ar", "en_US", "ar_SA@numbers=latn") or a BCP 47 tag ("en-US",
  // "ar-SA-u-nu-latn"), kept in ICU's canonical form ("zh_Hant_TW", "de__1996"). Any well-formed
  // language is taken, known to ICU or not, as the phone takes it; ICU formats an unknown one with
  // its root data. Throws std::invalid_argument, with a message naming the identifier, when it is
  // not well formed ("en US", "root", "").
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

class TimeZone {
 public:
  // A zone of the system's zone database under /usr/share/zoneinfo ("Asia/Riyadh", "UTC"; case
  // matters) or a custom offset ("GMT+3", "UTC-05:30"), named as ICU names it ("GMT+03:00").
  // Throws std::invalid_argument naming the identifier for anything else.
  static TimeZone fromIdentifier(std::string_view identifier);

  // The calling thread's world scope's zone (world_scope.hpp), else the host's for this run;
  // until the host sets one, fromEnvironment(). Safe from any thread.
  static TimeZone current();
  static void setCurrent(const TimeZone& zone);

  // The zone the environment names: TZ ("Asia/Riyadh", ":Asia/Riyadh" or a path into a zoneinfo
  // folder), else the zone /etc/localtime links to, else the first line of /etc/timezone, else
  // UTC. A source that names no zone fromIdentifier takes is passed over.
  static TimeZone fromEnvironment();

  const std::string& identifier() const { return identifier_; }

  friend bool operator==(const TimeZone&, const TimeZone&) = default;

 private:
  explicit TimeZone(std::string identifier) : identifier_(std::move(identifier)) {}

  std::string identifier_;
};

}  // namespace foundation
