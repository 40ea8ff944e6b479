#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/date.hpp"
#include "platform/foundation/date_style.hpp"

namespace foundation {

// A locale as ICU names it: its canonical id ("zh_Hant_TW", "ar_SA@numbers=latn") and language.
struct LocaleName {
  std::string identifier;
  std::string languageCode;
  friend bool operator==(const LocaleName&, const LocaleName&) = default;
};

// What the platform needs ICU for: it is the authority on locales and zones, and formats dates.
// ICU is large to load, so the executable carries it in a module of its own that is loaded the
// first time a run needs it; other programs link it in (see platform/engines/engines.hpp).
class InternationalizationEngine {
 public:
  virtual ~InternationalizationEngine() = default;

  // ICU's canonical form of an ICU locale id or a BCP 47 tag ("en-US" -> "en_US",
  // "art-lojban" -> "jbo", "ar-SA-u-nu-latn" -> "ar_SA@numbers=latn"); nullopt when ICU cannot
  // read it or knows no name for its language ("en US", "root", "xx").
  virtual std::optional<LocaleName> knownLocale(std::string_view identifier) = 0;
  // The zone's id as ICU names it ("Asia/Riyadh", "PST", "gmt+3" -> "GMT+03:00"); nullopt for a
  // zone ICU does not know, where it would silently use GMT.
  virtual std::optional<std::string> knownTimeZone(std::string_view identifier) = 0;
  // ICU's default locale id as it reads the environment (LC_ALL, LC_MESSAGES, LANG).
  virtual std::string defaultLocaleIdentifier() = 0;

  // formatted() of date_formatting.hpp. Throws std::invalid_argument when ICU knows no such zone,
  // std::runtime_error when ICU cannot build a formatter.
  virtual std::string format(Date date, DateStyle dateStyle, TimeStyle timeStyle,
                             const std::string& localeIdentifier,
                             const std::string& zoneIdentifier) = 0;
  virtual std::uint64_t formattersBuilt() const = 0;
  // The running ICU's version ("72.1"), which its locale data comes with.
  virtual std::string version() = 0;
};

// Hands the process its engine, before any thread asks for it: the executable's entry gives the
// one it loads, a test's main the one it links. `engine` lives until the process exits.
void useInternationalization(InternationalizationEngine& engine);

// The engine handed over; asking for it before any is handed over is a broken invariant. A loaded
// engine throws std::runtime_error naming its module when the module cannot be loaded.
InternationalizationEngine& internationalization();

}  // namespace foundation
