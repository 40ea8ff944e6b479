#include "platform/ui/timer_text.hpp"

#include <cmath>
#include <cstdio>
#include <set>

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

bool isShownAsZero(double start, double end) {
  return !std::isfinite(start) || !std::isfinite(end) || end < start;
}

}  // namespace

std::string timerText(const Text::Timer& timer, foundation::Date now) {
  const double start = timer.interval.lowerBound.timeIntervalSinceReferenceDate();
  const double end = timer.interval.upperBound.timeIntervalSinceReferenceDate();
  if (isShownAsZero(start, end)) {
    return clockText(0, timer.showsHours);
  }
  const double at = (timer.pauseTime ? *timer.pauseTime : now).timeIntervalSinceReferenceDate();
  // Written so that NaN lands on the start, like an instant before the range.
  const double clamped = at > start ? (at < end ? at : end) : start;
  const double shown = timer.countsDown ? end - clamped : clamped - start;
  return clockText(std::floor(shown), timer.showsHours);
}

std::vector<foundation::Date> timerTextChanges(const Text::Timer& timer, foundation::Date from,
                                               foundation::Date to) {
  const double start = timer.interval.lowerBound.timeIntervalSinceReferenceDate();
  const double end = timer.interval.upperBound.timeIntervalSinceReferenceDate();
  const double first = from.timeIntervalSinceReferenceDate();
  const double last = to.timeIntervalSinceReferenceDate();
  if (timer.pauseTime || isShownAsZero(start, end) || !(first <= last)) return {};

  // The leading field gains a digit at 60 * 10^k seconds (minutes) and 3600 * 10^k (hours), and
  // the hours field appears at 3600: every length change is at one of these, and the text's own
  // rule says which of them are changes.
  const double longest = end - start;
  std::set<double> changes;
  for (const double unit : {60.0, 3600.0}) {
    for (double shown = unit; shown <= longest; shown *= 10) {
      if (clockText(shown, timer.showsHours).size() !=
          clockText(shown - 1, timer.showsHours).size()) {
        changes.insert(timer.countsDown ? end - shown + 1 : start + shown);
      }
    }
  }
  changes.insert(end);  // where it stops: a countdown at zero, a count at its range's length
  std::vector<foundation::Date> instants;
  for (const double at : changes) {
    if (at >= first && at <= last) instants.push_back(foundation::Date(at));
  }
  return instants;
}

}  // namespace ui
