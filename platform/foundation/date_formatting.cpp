/*
 * Formats dates through the shared engine, handing it the locale and zone as identifiers, and
 * answers two omitted styles with an empty text before any engine is asked for.
 */
#include "platform/foundation/date_formatting.hpp"

#include "platform/foundation/internationalization_engine.hpp"

namespace foundation {

std::string formatted(Date date, DateStyle dateStyle, TimeStyle timeStyle, const Locale& locale,
                      const TimeZone& zone) {
  if (dateStyle == DateStyle::omitted && timeStyle == TimeStyle::omitted) return {};
  return internationalization().format(date, dateStyle, timeStyle, locale.identifier(),
                                       zone.identifier());
}

std::string formatted(Date date, DateStyle dateStyle, TimeStyle timeStyle) {
  // Repeated here so that an empty text does not look up the current locale and zone.
  if (dateStyle == DateStyle::omitted && timeStyle == TimeStyle::omitted) return {};
  return formatted(date, dateStyle, timeStyle, Locale::current(), TimeZone::current());
}

std::uint64_t dateFormattersBuilt() {
  return internationalization().formattersBuilt();
}

}  // namespace foundation
