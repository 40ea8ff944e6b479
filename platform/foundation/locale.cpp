/*
 * Resolves locale identifiers through ICU and decides which locale applies to the calling thread.
 * The thread's world scope wins, then the process-wide value guarded by currentMutex; only when
 * that is empty is the environment read and its result kept. A call to setCurrent therefore does
 * not show on a thread whose world gives a locale.
 */
#include "platform/foundation/locale.hpp"

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/foundation/internationalization_engine.hpp"
#include "platform/foundation/quoted_text.hpp"
#include "platform/foundation/world_scope.hpp"

namespace foundation {
namespace {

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
  auto known = internationalization().knownLocale(identifier);
  if (!known) {
    throw std::invalid_argument(quotedText(identifier) + " is no locale ICU knows");
  }
  return Locale(std::move(known->identifier), std::move(known->languageCode));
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
  // Tested again because another thread may have filled it while the lock was released; a locale
  // set by the host in that time must not be replaced by the environment's.
  if (!currentLocale) currentLocale = std::move(fromEnvironment);
  return *currentLocale;
}

void Locale::setCurrent(const Locale& locale) {
  const std::lock_guard lock(currentMutex);
  currentLocale = locale;
}

CharacterDirection Locale::characterDirection(std::string_view languageCode) {
  // Compared whole, so callers pass the bare language code: "ar" matches and "ar_SA" does not.
  constexpr std::array<std::string_view, 5> rightToLeft = {"ar", "fa", "he", "iw", "ur"};
  return std::find(rightToLeft.begin(), rightToLeft.end(), languageCode) != rightToLeft.end()
             ? CharacterDirection::rightToLeft
             : CharacterDirection::leftToRight;
}

}  // namespace foundation
