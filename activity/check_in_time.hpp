#pragma once

// The check-in's time of day as the Live Activity shows it: the short time in the user's locale and
// time zone, which the host sets for the run.

#include <string>

#include "platform/foundation/date.hpp"

namespace toval {

std::string checkInTime(foundation::Date checkIn);

}  // namespace toval
