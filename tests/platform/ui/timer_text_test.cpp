/*
 * Checks the text a timer shows at a given instant and the list of instants at which that text
 * changes length. Both tests build a Text::Timer from a table row, with times laid out around a
 * fixed start. The first compares timerText with literal strings. The second compares
 * timerTextChanges with literal offsets, then steps through the range and uses timerText to
 * confirm that no length change is missing or extra.
 */
#include "platform/ui/timer_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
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
  // The instant at which the timer was paused; empty means it is running.
  std::optional<double> pause;
  bool countsDown;
  // When false, minutes run past 59 instead of carrying into hours, so 3720 seconds show as
  // "62:00" and not "1:02:00".
  bool showsHours;
  std::string expected;
};

TEST(TimerTextTest, ShowsTheStateAtTheInstant) {
  const double t0 = 700'000'000;  // any instant; the text depends only on offsets from it
  // The instant is held within the range and the seconds are floored: an offset of 3779.9 counts
  // as 3779, which is "1:02:59". A countdown shows what is left, so 30 seconds into 90 gives
  // "1:00". A pause replaces now, hence "1:05" for a pause at 65 although now is at 900. A range
  // that is reversed or has a bound that is not finite gives "0:00", but a NaN now stands for the
  // start, so a 60-second countdown shows "1:00".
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
    // The test on pause asks whether a value is present, not whether it is zero, so a pause at
    // instant 0 would still count as paused.
    const Text::Timer timer{foundation::ClosedDateRange{Date(c.start), Date(c.end)},
                            c.pause ? std::optional<Date>(Date(*c.pause)) : std::nullopt,
                            c.countsDown, c.showsHours};
    EXPECT_EQ(timerText(timer, Date(c.now)), c.expected) << c.name;
  }
}

// Unlike in TimerCase, all times here are offsets from the range's start; the test adds t0 when it
// builds the dates.
struct ChangesCase {
  std::string name;
  double end;  // the range's end, from its start
  // The window to search, with both ends included: a change exactly at from or at to is listed. A
  // window whose to lies before from gives an empty list.
  double from, to;
  std::optional<double> pause;
  bool countsDown;
  bool showsHours;
  std::vector<double> expected;  // offsets from the range's start
};

// Every instant must show a text of another length than the second before it (or be the stop),
// and every length change in the range must be listed: checked against timerText itself.
TEST(TimerTextTest, ChangesAreWhereTheTextChangesLength) {
  const double t0 = 700'000'000;
  // Counting up, the text grows at 600 ("9:59" to "10:00") and at 3600 ("59:59" to "1:00:00"). A
  // two-hour countdown still shows "1:00:00" at 3600 and shrinks to "59:59" at 3601, which is why
  // its entries end in + 1. The range's end is listed even if the length stays the same, as from
  // "19:59:59" to "20:00:00".
  const std::vector<ChangesCase> cases = {
      {"a working day",
       20 * hour,
       0,
       21 * hour,
       {},
       false,
       true,
       {600, hour, 10 * hour, 20 * hour}},
      {"part of the range", 20 * hour, 30 * 60, 12 * hour, {}, false, true, {hour, 10 * hour}},
      {"a change at the range's first instant", 20 * hour, hour, 2 * hour, {}, false, true, {hour}},
      {"before the start", 20 * hour, -hour, 0, {}, false, true, {}},
      {"without hours minutes gain digits",
       20 * hour,
       0,
       20 * hour,
       {},
       false,
       false,
       {600, 6000, 60000, 20 * hour}},
      {"a range longer than 100 hours",
       200 * hour,
       0,
       200 * hour,
       {},
       false,
       true,
       {600, hour, 10 * hour, 100 * hour, 200 * hour}},
      {"a countdown loses digits",
       2 * hour,
       0,
       2 * hour,
       {},
       true,
       true,
       {hour + 1, 2 * hour - 600 + 1, 2 * hour}},
      {"a paused timer never changes", 20 * hour, 0, 21 * hour, 600, false, true, {}},
      {"an empty range", 20 * hour, 5 * hour, 4 * hour, {}, false, true, {}},
  };
  for (const auto& c : cases) {
    const Text::Timer timer{foundation::ClosedDateRange{Date(t0), Date(t0 + c.end)},
                            c.pause ? std::optional<Date>(Date(t0 + *c.pause)) : std::nullopt,
                            c.countsDown, c.showsHours};
    std::vector<double> offsets;
    for (const Date at : timerTextChanges(timer, Date(t0 + c.from), Date(t0 + c.to))) {
      // Whole seconds of this size are exact in a double, so the offsets can be compared with ==
      // here and in the search below.
      offsets.push_back(at.timeIntervalSinceReferenceDate() - t0);
    }
    EXPECT_EQ(offsets, c.expected) << c.name;

    // The listed instants are exactly the length changes of the texts a second apart. Only the
    // minutes field changes a text's length, so a count changes at whole minutes and a countdown
    // a second after them: those are the instants to try.
    for (double minute = 0; minute <= c.end && !c.pause; minute += 60) {
      for (const double at : {minute, minute + 1}) {
        // An instant at from is skipped because its preceding second is outside the window; the
        // expected list covers that case. The range's end is skipped because it is listed as the
        // stop whether or not the length changes.
        if (at <= c.from || at > c.to || at >= c.end) continue;
        const bool changed =
            timerText(timer, Date(t0 + at)).size() != timerText(timer, Date(t0 + at - 1)).size();
        const bool listed = std::find(offsets.begin(), offsets.end(), at) != offsets.end();
        // Fails both ways: for a change that was not listed and for a listed instant without a
        // change.
        EXPECT_EQ(changed, listed) << c.name << ": at " << at;
      }
    }
  }
}

}  // namespace
}  // namespace ui
