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

ui::View ElapsedTimer::body() const {
  return ui::Text(timerInterval(since), std::nullopt, /*countsDown=*/false, /*showsHours=*/true)
      .monospacedDigit()
      .multilineTextAlignment(ui::TextAlignment::center);
}

}  // namespace toval
