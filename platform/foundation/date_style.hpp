#pragma once

// The parts of a date the phone's `Date.formatted(date:time:)` shows, and how fully. Examples are
// en_US in ICU's texts.

namespace foundation {

enum class DateStyle {
  omitted,
  numeric,      // en_US "1/2/2024"
  abbreviated,  // "Jan 2, 2024"
  long_,        // "January 2, 2024"
  complete,     // "Tuesday, January 2, 2024"
};

enum class TimeStyle {
  omitted,
  shortened,  // the locale's short time of day: "9:30 AM", "٩:٣٠ ص", "21:30"
  standard,   // with seconds
  complete,   // with seconds and the zone
};

}  // namespace foundation
