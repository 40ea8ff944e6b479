#pragma once

// The look of a self-updating timer text at a given instant.

#include <string>

#include "platform/foundation/date.hpp"
#include "platform/ui/view.hpp"

namespace ui {

// Counting up: the time since the range's start, zero before it, standing still at its end.
// Counting down: the time left until the end. "m:ss" under an hour and "h:mm:ss" from an hour on;
// without hours, minutes run past 59. A paused timer shows its state at the pause time. A range
// whose bounds are not finite or whose end comes before its start shows zero.
std::string timerText(const Text::Timer& timer, foundation::Date now);

}  // namespace ui
