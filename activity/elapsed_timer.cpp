#include "activity/elapsed_timer.hpp"

#include <algorithm>
#include <cmath>

namespace toval {

namespace {

foundation::ClosedDateRange timerInterval(foundation::Date since) {
  // A check-in that is not a finite number has no range after it; show a timer stopped at zero,
  // as the toolkit does for ranges with infinite bounds.
  if (!std::isfinite(since.timeIntervalSinceReferenceDate())) {
    return foundation::ClosedDateRange{foundation::Date(0), foundation::Date(0)};
  }
  // Far from the reference date the window no longer adds exactly: -1e21 s plus 20 hours rounds
  // to 36.4 hours later. Within 2^40 s (35,000 years) it adds to the millisecond, and every clock
  // an ISO-8601 instant can set is far inside, so a check-in beyond that shows as one at the
  // bound does: a timer stopped at 20 hours, or one not yet started.
  constexpr double kFarthest = 1099511627776.0;  // 2^40
  const foundation::Date start(
      std::clamp(since.timeIntervalSinceReferenceDate(), -kFarthest, kFarthest));
  return foundation::ClosedDateRange{start, start.addingTimeInterval(ElapsedTimer::window)};
}

}  // namespace

ui::Text::Timer ElapsedTimer::timer() const {
  return {.interval = timerInterval(since),
          .pauseTime = std::nullopt,
          .countsDown = false,
          .showsHours = true};
}

ui::View ElapsedTimer::body() const {
  const ui::Text::Timer shown = timer();
  return ui::Text(shown.interval, shown.pauseTime, shown.countsDown, shown.showsHours)
      .monospacedDigit()
      .multilineTextAlignment(ui::TextAlignment::center);
}

}  // namespace toval
