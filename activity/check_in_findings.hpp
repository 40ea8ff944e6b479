#pragma once

// What the Live Activity will make of a decoded state at an instant, for the host's `doctor`: a
// check-in in the future (the timer stands at zero until then; often a date counted from 1970,
// which the decoder takes as one 31 years later) and one more than the timer's 20 hours ago (the
// timer stands at its end).

#include <vector>

#include "activity/toval_attendance_attributes.hpp"
#include "platform/foundation/date.hpp"
#include "platform/widgetkit/finding.hpp"

namespace toval {

std::vector<widgetkit::Finding> checkInFindings(
    const TovalAttendanceAttributes::ContentState& state, foundation::Date now);

}  // namespace toval
