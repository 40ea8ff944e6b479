/*
 * Turns settings given as text into a typed host world. A base world is taken over and each
 * setting that is present is parsed and written onto it, while absent ones leave the base value
 * alone. Parse failures of every kind surface as one error type carrying the setting at fault, so
 * a caller can point at its own option or control. The first failure ends the reading, and the
 * half-updated world is discarded with it.
 */
#include "platform/host/world_settings.hpp"

#include <stdexcept>

#include "platform/foundation/quoted_text.hpp"

namespace host {

using foundation::quotedText;

// Gives access by key to the same fields, as a reference, so a caller can fill in or clear a
// setting through it.
std::optional<std::string>& WorldSettings::operator[](WorldSetting setting) {
  switch (setting) {
    case WorldSetting::containers:
      return containers;
    case WorldSetting::now:
      return now;
    case WorldSetting::locale:
      return locale;
    case WorldSetting::timeZone:
      return timeZone;
    case WorldSetting::device:
      return device;
    case WorldSetting::os:
      return os;
    case WorldSetting::scheme:
      return scheme;
    case WorldSetting::textSize:
      // Leaves the switch for the shared return below, so that every path returns a field.
      break;
  }
  return textSize;
}

HostWorld worldFrom(const WorldSettings& settings, HostWorld base) {
  HostWorld world = std::move(base);
  // Taken as given: a containers path is not checked here, so it never raises a setting error.
  if (settings.containers) world.containersRoot = *settings.containers;
  if (const auto& now = settings.now) {
    world.fixedNow = foundation::Date::fromISO8601(*now);
    // Present but unreadable text gives an empty result, which must not pass for a world without a
    // fixed time.
    if (!world.fixedNow) {
      throw WorldSettingError(WorldSetting::now, quotedText(*now) +
                                                     " is not an ISO-8601 instant (for example "
                                                     "2026-12-18T09:30:00Z)");
    }
  }
  if (const auto& locale = settings.locale) {
    try {
      world.locale = foundation::Locale::fromIdentifier(*locale);
    } catch (const std::invalid_argument& error) {
      throw WorldSettingError(WorldSetting::locale, error.what());
    }
    // The base's table belongs to its former locale, so it is dropped even when the new identifier
    // is the same.
    world.stringTable = nullptr;
  }
  if (const auto& zone = settings.timeZone) {
    try {
      world.timeZone = foundation::TimeZone::fromIdentifier(*zone);
    } catch (const std::invalid_argument& error) {
      throw WorldSettingError(WorldSetting::timeZone, error.what());
    }
  }
  if (const auto& device = settings.device) {
    world.device = deviceNamed(*device);
    if (world.device == nullptr) {
      std::string names;
      for (const Device& known : supportedDevices()) {
        // The separator goes before each name but the first, so two names a and b read "a, b".
        names += (names.empty() ? "" : ", ") + std::string(known.name);
      }
      throw WorldSettingError(WorldSetting::device, "unknown device " + quotedText(*device) +
                                                        " (expected " + names + ")");
    }
  }
  if (const auto& os = settings.os) {
    const auto version = foundation::OperatingSystemVersion::parse(*os);
    if (!version) {
      throw WorldSettingError(
          WorldSetting::os,
          quotedText(*os) + " is not a system version (for example 16.4 or 17.0)");
    }
    world.systemVersion = *version;
  }
  if (const auto& scheme = settings.scheme) {
    // The match is exact: "Dark" or an empty string is rejected, not treated as absent.
    if (*scheme == "light") {
      world.colorScheme = ui::ColorScheme::light;
    } else if (*scheme == "dark") {
      world.colorScheme = ui::ColorScheme::dark;
    } else {
      throw WorldSettingError(WorldSetting::scheme, "unknown colour scheme " + quotedText(*scheme) +
                                                        " (expected light or dark)");
    }
  }
  if (const auto& size = settings.textSize) {
    const auto textSize = ui::dynamicTypeSizeNamed(*size);
    if (!textSize) {
      throw WorldSettingError(
          WorldSetting::textSize,
          "unknown text size " + quotedText(*size) +
              " (expected xSmall, small, medium, large, xLarge, xxLarge, xxxLarge or "
              "accessibility1 to accessibility5)");
    }
    // Reached only with a recognised name, so the dereference has a value.
    world.textSize = *textSize;
  }
  return world;
}

}  // namespace host
