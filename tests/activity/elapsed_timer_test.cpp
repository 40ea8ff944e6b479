/*
 * Checks the text of the elapsed timer in the lock screen, expanded and compact presentations, at
 * chosen distances from check-in. Views are only resolved, not laid out; timerOf picks out the
 * timer's text for comparison.
 */
#include "activity/elapsed_timer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "activity/lock_screen_card.hpp"
#include "tests/activity/laid_out_activity.hpp"

namespace toval {
namespace {

using namespace toval::testing;

const foundation::Date checkIn = *foundation::Date::fromISO8601("2026-03-01T05:02:00Z");

// The timer of a presentation: its one text with monospaced digits.
ui::ResolvedText timerOf(const ui::View& view, foundation::Date now) {
  const ui::ResolvedView resolved = ui::resolve(view, environment(now));
  std::vector<ui::ResolvedText> timers;
  for (const auto* text : texts(resolved.root)) {
    // Copied, because the pointers lead into resolved, which is destroyed on return.
    if (text->monospacedDigit) timers.push_back(*text);
  }
  if (timers.size() != 1) {
    // ASSERT macros cannot be used in a function that returns a value, so the failure is recorded
    // and an empty text returned.
    ADD_FAILURE() << timers.size() << " timers";
    return {};
  }
  return timers.front();
}

TEST(ElapsedTimerTest, EveryPresentationCountsUpFromCheckInForAtMostTwentyHours) {
  struct Case {
    const char* label;
    double secondsSinceCheckIn;
    const char* shown;
  };
  // Fractions are cut, not rounded: 59.9 shows 0:59. The hours field appears only once needed, so
  // 3720 seconds is 1:02:00. From 72000 on the text stays at 20:00:00, and before check-in at
  // 0:00.
  const Case cases[] = {
      {"at check-in", 0, "0:00"},
      {"just short of a minute", 59.9, "0:59"},
      {"just short of an hour", 3599, "59:59"},
      {"an hour and two minutes", 3720, "1:02:00"},
      {"twenty hours", 72000, "20:00:00"},
      {"a second past twenty hours", 72001, "20:00:00"},
      {"three days", 3 * 86400, "20:00:00"},
      {"check-in five minutes ahead", -300, "0:00"},
  };
  const auto presentations = presentationsAt(checkIn);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto now = checkIn.addingTimeInterval(c.secondsSinceCheckIn);
    const ui::ResolvedText lockScreen = timerOf(presentations.lockScreen, now);
    EXPECT_EQ(lockScreen.string, c.shown);
    EXPECT_EQ(lockScreen.alignment, ui::TextAlignment::center);
    ASSERT_TRUE(presentations.expandedTrailing.has_value());
    EXPECT_EQ(timerOf(presentations.expandedTrailing->content, now).string, c.shown);
    EXPECT_EQ(timerOf(presentations.compactTrailing, now).string, c.shown);
  }
}

// No range starts at a check-in that is not a number; such a timer stands at zero, as one whose
// check-in is infinitely far does.
TEST(ElapsedTimerTest, ACheckInThatIsNoInstantShowsZero) {
  // An ordinary check-in would show 1:02:00 at this now, so 0:00 can only come from the value
  // itself.
  const auto now = checkIn.addingTimeInterval(3720);
  for (const double since : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    SCOPED_TRACE(since);
    // Views are built directly, as JSON has no NaN or infinity to put in a state record. Even an
    // infinitely early check-in shows zero, not the 20-hour limit.
    EXPECT_EQ(timerOf(ElapsedTimer{foundation::Date(since)}, now).string, "0:00");
    EXPECT_EQ(timerOf(LockScreenCard{foundation::Date(since)}, now).string, "0:00");
  }
}

}  // namespace
}  // namespace toval
