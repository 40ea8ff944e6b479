#pragma once

// The look of a self-updating timer text at a given instant.

#include <string>
#include <vector>

#include "platform/foundation/date.hpp"
#include "platform/ui/view.hpp"

namespace ui {

// Counting up: the time since the range's start, zero before it, standing still at its end.
// Counting down: the time left until the end. "m:ss" under an hour and "h:mm:ss" from an hour on;
// without hours, minutes run past 59. A paused timer shows its state at the pause time. A range
// whose bounds are not finite or whose end comes before its start shows zero.
std::string timerText(const Text::Timer& timer, foundation::Date now);

// The instants in [from, to] at which the timer's text takes another number of characters than
// just before (0:00 to 10:00, 59:59 to 1:00:00, ...), and the instant it stops at its range's end,
// in order. A countdown's instant is the first whole second showing the shorter text. A paused
// timer, or one whose range shows zero throughout, changes at none.
std::vector<foundation::Date> timerTextChanges(const Text::Timer& timer, foundation::Date from,
                                               foundation::Date to);

}  // namespace ui
