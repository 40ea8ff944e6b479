/*
 * Formats with the date omitted, so a check-in on another day reads as a bare time.
 */
#include "activity/check_in_time.hpp"

#include "platform/foundation/date_formatting.hpp"

namespace toval {

std::string checkInTime(foundation::Date checkIn) {
  return foundation::formatted(checkIn, foundation::DateStyle::omitted,
                               foundation::TimeStyle::shortened);
}

}  // namespace toval
