#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/date.hpp"
#include "platform/foundation/date_style.hpp"

namespace foundation {

// What the platform needs ICU for. ICU is large to load, so the executable carries it in a module
// of its own that is loaded the first time a run needs it; other programs link it in.
class InternationalizationEngine {
 public:
  virtual ~InternationalizationEngine() = default;
  // formatted() of date_formatting.hpp. Throws std::invalid_argument when ICU knows no such zone
  // (it would silently use GMT), std::runtime_error when ICU cannot build a formatter.
  virtual std::string format(Date date, DateStyle dateStyle, TimeStyle timeStyle,
                             const std::string& localeIdentifier,
                             const std::string& zoneIdentifier) = 0;
  virtual std::uint64_t formattersBuilt() const = 0;
  // ICU's default locale id as it reads the environment (LC_ALL, LC_MESSAGES, LANG).
  virtual std::string defaultLocaleIdentifier() = 0;
  // A BCP 47 tag in ICU's form ("ar-SA-u-nu-latn" -> "ar_SA@numbers=latn"); nullopt when ICU's
  // strict parser refuses it.
  virtual std::optional<std::string> localeIdentifierForLanguageTag(std::string_view tag) = 0;
  // The running ICU's version ("72.1"), which its locale data comes with.
  virtual std::string version() = 0;
};

// The process's engine: linked in, or loaded from its module on first use. Throws
// std::runtime_error naming the module when it cannot be loaded.
InternationalizationEngine& internationalization();

}  // namespace foundation
