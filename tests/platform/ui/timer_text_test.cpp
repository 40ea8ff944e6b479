#include "platform/ui/timer_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace ui {
namespace {

using foundation::Date;

constexpr double hour = 3600;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

struct TimerCase {
  std::string name;
  double start, end, now;
  std::optional<double> pause;
  bool countsDown;
  bool showsHours;
  std::string expected;
};

TEST(TimerTextTest, ShowsTheStateAtTheInstant) {
  const double t0 = 700'000'000;  // any instant; the text depends only on offsets from it
  const std::vector<TimerCase> cases = {
      {"at the start", t0, t0 + 20 * hour, t0, {}, false, true, "0:00"},
      {"59 seconds", t0, t0 + 20 * hour, t0 + 59, {}, false, true, "0:59"},
      {"seconds are floored", t0, t0 + 20 * hour, t0 + 59.999, {}, false, true, "0:59"},
      {"one minute", t0, t0 + 20 * hour, t0 + 60, {}, false, true, "1:00"},
      {"just under an hour", t0, t0 + 20 * hour, t0 + hour - 0.5, {}, false, true, "59:59"},
      {"an hour", t0, t0 + 20 * hour, t0 + hour, {}, false, true, "1:00:00"},
      {"1h2m", t0, t0 + 20 * hour, t0 + hour + 120, {}, false, true, "1:02:00"},
      {"1:02:59.9 floors", t0, t0 + 20 * hour, t0 + hour + 179.9, {}, false, true, "1:02:59"},
      {"stops at the range's end", t0, t0 + 20 * hour, t0 + 25 * hour, {}, false, true, "20:00:00"},
      {"before the start shows zero", t0, t0 + 20 * hour, t0 - 500, {}, false, true, "0:00"},
      {"without hours minutes run on",
       t0,
       t0 + 20 * hour,
       t0 + hour + 120,
       {},
       false,
       false,
       "62:00"},
      {"countdown from the range's length", t0, t0 + 90, t0 + 30, {}, true, true, "1:00"},
      {"countdown before the start is full", t0, t0 + 90, t0 - 30, {}, true, true, "1:30"},
      {"countdown after the end is zero", t0, t0 + 90, t0 + 900, {}, true, true, "0:00"},
      {"countdown of hours", t0, t0 + 2 * hour, t0 + 1, {}, true, true, "1:59:59"},
      {"paused shows the pause time", t0, t0 + 20 * hour, t0 + 900, t0 + 65, false, true, "1:05"},
      {"paused before the start", t0, t0 + 20 * hour, t0 + 900, t0 - 5, false, true, "0:00"},
      {"end before start", t0, t0 - 60, t0, {}, false, true, "0:00"},
      {"infinite end", t0, inf, t0 + 100, {}, false, true, "0:00"},
      {"infinite start", -inf, t0, t0, {}, true, true, "0:00"},
      {"NaN bound", nan, t0, t0, {}, false, true, "0:00"},
      {"NaN now counts as the start", t0, t0 + 60, nan, {}, true, true, "1:00"},
  };
  for (const auto& c : cases) {
    const Text::Timer timer{foundation::ClosedDateRange{Date(c.start), Date(c.end)},
                            c.pause ? std::optional<Date>(Date(*c.pause)) : std::nullopt,
                            c.countsDown, c.showsHours};
    EXPECT_EQ(timerText(timer, Date(c.now)), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace ui
