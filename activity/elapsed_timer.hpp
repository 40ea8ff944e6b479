#pragma once

// The running counter of time at work: counts up from `since` and stands still 20 hours later. The
// toolkit's timer text keeps it current; nothing here reads the clock.

#include "platform/foundation/date.hpp"
#include "platform/ui/view.hpp"

namespace toval {

struct ElapsedTimer {
  static constexpr double window = 72000.0;  // 20 hours

  foundation::Date since;

  // The timer text's range and style, as the body draws it.
  ui::Text::Timer timer() const;

  ui::View body() const;
};

}  // namespace toval
