#include "platform/ui/timer_text.hpp"

#include <cmath>
#include <cstdio>

namespace ui {
namespace {

// Seconds shown, already floored and never negative. Doubles all the way, so even an absurd but
// finite range prints digits instead of overflowing an integer.
std::string clockText(double seconds, bool showsHours) {
  char buffer[64];
  const double secondsPart = std::fmod(seconds, 60);
  if (showsHours && seconds >= 3600) {
    const double hours = std::floor(seconds / 3600);
    const double minutes = std::floor(std::fmod(seconds, 3600) / 60);
    std::snprintf(buffer, sizeof buffer, "%.0f:%02.0f:%02.0f", hours, minutes, secondsPart);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.0f:%02.0f", std::floor(seconds / 60), secondsPart);
  }
  return buffer;
}

}  // namespace

std::string timerText(const Text::Timer& timer, foundation::Date now) {
  const double start = timer.interval.lowerBound.timeIntervalSinceReferenceDate();
  const double end = timer.interval.upperBound.timeIntervalSinceReferenceDate();
  if (!std::isfinite(start) || !std::isfinite(end) || end < start) {
    return clockText(0, timer.showsHours);
  }
  const double at = (timer.pauseTime ? *timer.pauseTime : now).timeIntervalSinceReferenceDate();
  // Written so that NaN lands on the start, like an instant before the range.
  const double clamped = at > start ? (at < end ? at : end) : start;
  const double shown = timer.countsDown ? end - clamped : clamped - start;
  return clockText(std::floor(shown), timer.showsHours);
}

}  // namespace ui
