#include "activity/elapsed_timer.hpp"

#include <cmath>

namespace toval {

namespace {

foundation::ClosedDateRange timerInterval(foundation::Date since) {
  // A check-in that is not a number has no range after it; show a timer stopped at zero, as the
  // toolkit does for ranges with infinite bounds.
  if (std::isnan(since.timeIntervalSinceReferenceDate())) {
    return foundation::ClosedDateRange{foundation::Date(0), foundation::Date(0)};
  }
  return foundation::ClosedDateRange{since, since.addingTimeInterval(ElapsedTimer::window)};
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
