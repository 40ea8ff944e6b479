#pragma once

// Dates as the user reads them: the phone's `Date.formatted(date:time:)`, through ICU in the
// given locale and time zone. The texts are ICU's own (en_US "9:30 AM" with the U+202F narrow
// no-break space ICU 72 puts before the day period; ar "٩:٣٠ ص" with Arabic-Indic digits).

#include <cstdint>
#include <string>

#include "platform/foundation/date.hpp"
#include "platform/foundation/date_style.hpp"
#include "platform/foundation/locale.hpp"
#include "platform/foundation/time_zone.hpp"

namespace foundation {

// Both styles omitted give an empty text, without loading ICU. Throws std::invalid_argument for a
// zone the system knows but ICU's data does not (a zone newer than ICU's), std::runtime_error
// should ICU fail to build a formatter or the executable fail to load it.
std::string formatted(Date date, DateStyle dateStyle, TimeStyle timeStyle, const Locale& locale,
                      const TimeZone& zone);
// In the host's current locale and zone.
std::string formatted(Date date, DateStyle dateStyle, TimeStyle timeStyle);

// How many ICU formatters this process has built: one per locale, zone and styles in use, since
// building one costs far more than formatting with it.
std::uint64_t dateFormattersBuilt();

}  // namespace foundation
