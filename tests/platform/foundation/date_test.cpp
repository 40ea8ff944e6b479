/*
 * Checks dates held as seconds from the start of 2001 in UTC, their ISO 8601 reading and writing,
 * closed ranges of them, and the clock that supplies the current one. The reading and writing
 * tables compare exactly, so they also pin how fractions are rounded. The reader returns an empty
 * optional for text it refuses, while the writer throws for values it cannot express. The clock
 * can be fixed at an instant for the whole process, so its tests share a fixture that releases it
 * afterwards.
 */
#include "platform/foundation/date.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/foundation/clock.hpp"

namespace foundation {
namespace {

using namespace std::string_view_literals;

TEST(Date, ReferenceDateIs31YearsAfter1970) {
  // The 31 years hold eight leap days, 1972 to 2000, so they make 11323 days of 86400 seconds, or
  // 978307200.
  EXPECT_EQ(Date::fromTimeIntervalSince1970(0).timeIntervalSinceReferenceDate(), -978307200.0);
  EXPECT_EQ(Date(0).timeIntervalSince1970(), 978307200.0);
  EXPECT_EQ(Date(10).addingTimeInterval(-2.5).timeIntervalSince(Date(5)), 2.5);
}

TEST(Date, EqualDatesHashAlike) {
  EXPECT_EQ(Date(0.0), Date(-0.0));
  // The two zeros are equal but differ in their sign bit, so a hash taken over the raw bits would
  // break unordered containers keyed by date.
  EXPECT_EQ(std::hash<Date>{}(Date(0.0)), std::hash<Date>{}(Date(-0.0)));
  EXPECT_LT(Date(-1), Date(0));
  // nextafter gives the smallest double above zero: equality has no tolerance.
  EXPECT_NE(Date(0), Date(std::nextafter(0.0, 1.0)));
}

TEST(Date, ParsesISO8601) {
  struct Case {
    const char* label;
    std::string_view text;
    double expected;
  };
  // An offset is subtracted to reach UTC: 21:30 on the 15th at -02:30 is midnight on the 16th. The
  // year 2000 has a February 29 because it divides by 400. Results are compared without tolerance,
  // so each fraction must come out as the double nearest to its decimal.
  const Case cases[] = {
      {"reference date", "2001-01-01T00:00:00Z", 0},
      {"milliseconds", "2001-01-01T00:00:00.250Z", 0.25},
      {"nanoseconds", "2001-01-01T00:00:00.123456789Z", 0.123456789},
      {"trailing zeros of a fraction", "2001-01-01T00:00:01.5000000000Z", 1.5},
      {"epoch", "1970-01-01T00:00:00Z", -978307200},
      {"check-in instant", "2024-12-16T00:00:00Z", 756000000},
      {"positive offset", "2024-12-16T03:00:00+03:00", 756000000},
      {"negative offset", "2024-12-15T21:30:00-02:30", 756000000},
      {"zero offset", "2024-12-16T00:00:00+00:00", 756000000},
      {"lower-case t and z", "2024-12-16t00:00:00z", 756000000},
      {"leap day", "2024-02-29T12:00:00Z", 730900800},
      {"leap day of a 400th year", "2000-02-29T00:00:00Z", -26524800},
      {"first year", "0001-01-01T00:00:00Z", -63113904000},
      {"last second of 9999", "9999-12-31T23:59:59Z", 252423993599},
      // Read as one decimal: adding 0.9 to -1 would give -0.09999999999999998.
      {"fraction before the reference date", "2000-12-31T23:59:59.9Z", -0.1},
      {"fraction before 1970", "1969-12-31T23:59:59.7Z", -978307200.3},
  };
  for (const Case& c : cases) {
    const auto date = Date::fromISO8601(c.text);
    // Stops before the dereference below when a text is refused.
    ASSERT_TRUE(date.has_value()) << c.label;
    EXPECT_EQ(date->timeIntervalSinceReferenceDate(), c.expected) << c.label;
  }
}

TEST(Date, RejectsMalformedISO8601) {
  struct Case {
    const char* label;
    std::string_view text;
  };
  // The trailing NUL needs the sv literal, since a view made from a plain literal ends at the NUL
  // and would hold a valid text. 1900 divides by 100 but not by 400, so it has no leap day. The
  // leap second is refused although UTC did have one at that moment.
  const Case cases[] = {
      {"empty", ""},
      {"date only", "2024-12-16"},
      {"no seconds", "2024-12-16T00:00Z"},
      {"no zone", "2024-12-16T00:00:00"},
      {"space for T", "2024-12-16 00:00:00Z"},
      {"month 13", "2024-13-01T00:00:00Z"},
      {"month 0", "2024-00-01T00:00:00Z"},
      {"day 0", "2024-01-00T00:00:00Z"},
      {"April 31", "2024-04-31T00:00:00Z"},
      {"February 29 of a common year", "2023-02-29T00:00:00Z"},
      {"February 29 of a century", "1900-02-29T00:00:00Z"},
      {"hour 24", "2024-12-16T24:00:00Z"},
      {"minute 60", "2024-12-16T00:60:00Z"},
      {"leap second", "2016-12-31T23:59:60Z"},
      {"offset hour 24", "2024-12-16T00:00:00+24:00"},
      {"offset minute 60", "2024-12-16T00:00:00+03:60"},
      {"offset without colon", "2024-12-16T00:00:00+0300"},
      {"offset without minutes", "2024-12-16T00:00:00+03"},
      {"point without digits", "2024-12-16T00:00:00.Z"},
      {"comma for point", "2024-12-16T00:00:00,5Z"},
      {"trailing junk", "2024-12-16T00:00:00Zx"},
      {"trailing newline", "2024-12-16T00:00:00Z\n"},
      {"trailing NUL", "2024-12-16T00:00:00Z\0"sv},
      {"leading space", " 2024-12-16T00:00:00Z"},
      {"signed year", "+2024-12-16T00:00:00Z"},
      {"five-digit year", "12024-12-16T00:00:00Z"},
      {"one-digit month", "2024-1-16T00:00:00Z"},
      {"sign in a field", "2024-+1-16T00:00:00Z"},
      {"Arabic-Indic digits", "\u0662\u0660\u0662\u0664-12-16T00:00:00Z"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Date::fromISO8601(c.text).has_value()) << c.label;
  }
}

TEST(Date, WritesISO8601InUTCWithMilliseconds) {
  struct Case {
    const char* label;
    double seconds;
    const char* expected;
  };
  // 0.0625 is exactly 62.5 milliseconds and goes to the even 62; its negative goes to -62, which
  // is written as .938 of the second before. 86399.9996 rounds up to 86400, so the carry must run
  // through seconds, minutes and hours into the day. Years outside 0 to 9999 take a sign, as in
  // -0001 and +10000.
  const Case cases[] = {
      {"reference date", 0, "2001-01-01T00:00:00.000Z"},
      {"negative zero", -0.0, "2001-01-01T00:00:00.000Z"},
      {"check-in instant", 756000000, "2024-12-16T00:00:00.000Z"},
      {"epoch", -978307200, "1970-01-01T00:00:00.000Z"},
      {"a millisecond before the epoch", -978307200.001, "1969-12-31T23:59:59.999Z"},
      {"before the reference date", -0.25, "2000-12-31T23:59:59.750Z"},
      // The doubles nearest these decimals lie just off the half millisecond; scaling by 1000
      // first would round the other way.
      {"just below half", 1.2345, "2001-01-01T00:00:01.234Z"},
      {"just above half", 123.4565, "2001-01-01T00:02:03.457Z"},
      {"tiny just above half", 0.0005, "2001-01-01T00:00:00.001Z"},
      {"exact tie goes to even", 0.0625, "2001-01-01T00:00:00.062Z"},
      {"exact tie before the reference date", -0.0625, "2000-12-31T23:59:59.938Z"},
      {"rounding carries into the next day", 86399.9996, "2001-01-02T00:00:00.000Z"},
      {"far future", 63113904000, "4001-01-01T00:00:00.000Z"},
      {"first year", -63113904000, "0001-01-01T00:00:00.000Z"},
      {"year zero", -63145526400, "0000-01-01T00:00:00.000Z"},
      {"year before zero", -63177062400, "-0001-01-01T00:00:00.000Z"},
      {"year 10000", 252423993600, "+10000-01-01T00:00:00.000Z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Date(c.seconds).iso8601String(), c.expected) << c.label;
  }
}

// Each text already has the writer's form, three fraction digits and a Z; another valid spelling
// would be read but come back changed. Most of these fractions have no exact double, so rounding
// on output has to restore the digits.
TEST(Date, ISO8601TextRoundTrips) {
  for (const char* text :
       {"2024-12-16T08:02:00.000Z", "2024-12-16T08:02:00.001Z", "1969-12-31T23:59:59.999Z",
        "1900-03-01T12:34:56.789Z", "9999-12-31T23:59:59.999Z", "0000-02-29T00:00:00.500Z"}) {
    const auto date = Date::fromISO8601(text);
    ASSERT_TRUE(date.has_value()) << text;
    EXPECT_EQ(date->iso8601String(), text);
  }
}

TEST(Date, RefusesToWriteDatesWithoutAnISO8601Form) {
  // Besides NaN and infinity, two finite values are refused: -1e16 seconds lies some 317 million
  // years back. Callers that write unchecked dates must expect std::domain_error.
  for (double seconds : {std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity(), -1e16, 1e300}) {
    EXPECT_THROW(Date(seconds).iso8601String(), std::domain_error) << seconds;
  }
}

TEST(ClosedDateRange, ContainsItsBoundsAndNothingWhenInverted) {
  const ClosedDateRange range{Date(100), Date(200)};
  // Building a range with its bounds swapped must not throw; it simply contains nothing. For 150,
  // the lower bound of 200 already rules it out.
  const ClosedDateRange inverted{Date(200), Date(100)};
  const ClosedDateRange single{Date(5), Date(5)};
  struct Case {
    const char* label;
    // A reference, so the ranges above have to outlive the table.
    const ClosedDateRange& range;
    double at;
    bool expected;
  };
  const Case cases[] = {
      {"lower bound", range, 100, true},  {"upper bound", range, 200, true},
      {"before", range, 99.999, false},   {"after", range, 200.001, false},
      {"inverted", inverted, 150, false}, {"single instant", single, 5, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.range.contains(Date(c.at)), c.expected) << c.label;
  }
}

class ClockTest : public ::testing::Test {
 protected:
  // Runs after a failed assertion too, so a fixed instant cannot leak into later tests.
  void TearDown() override { Clock::unfix(); }
};

TEST_F(ClockTest, FixedClockShowsItsInstantUntilUnfixed) {
  Clock::fix(Date(756000000));
  EXPECT_TRUE(Clock::isFixed());
  EXPECT_EQ(Clock::now(), Date(756000000));

  Clock::unfix();
  EXPECT_FALSE(Clock::isFixed());
  // The clock is read between two system readings, which bound it without assuming how long the
  // calls take.
  const auto before = std::chrono::system_clock::now();
  const Date now = Clock::now();
  const auto after = std::chrono::system_clock::now();
  auto seconds = [](std::chrono::system_clock::time_point t) {
    return Date::fromTimeIntervalSince1970(
        std::chrono::duration<double>(t.time_since_epoch()).count());
  };
  // Half a microsecond of slack for the two conversions to double.
  EXPECT_GE(now, seconds(before).addingTimeInterval(-5e-7));
  EXPECT_LE(now, seconds(after).addingTimeInterval(5e-7));
}

TEST_F(ClockTest, RefusesNaN) {
  EXPECT_THROW(Clock::fix(Date(std::numeric_limits<double>::quiet_NaN())), std::invalid_argument);
  // A refused instant must leave the clock as it was, here unfixed.
  EXPECT_FALSE(Clock::isFixed());
}

TEST_F(ClockTest, ReadersSeeOnlyInstantsTheClockWasFixedAt) {
  const Date first(1000);
  const Date second(2000);
  // Fixed before any reader starts; otherwise a reader could see the running time and count it as
  // stray.
  Clock::fix(first);
  std::atomic<bool> stop{false};
  std::atomic<int> strayReads{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        const Date now = Clock::now();
        // A half-written instant would match neither value, so it is counted here.
        if (now != first && now != second) ++strayReads;
      }
    });
  }
  for (int i = 0; i < 20000; ++i) Clock::fix(i % 2 == 0 ? second : first);
  // The readers loop until they see this flag, so it has to be set before the joins, or those
  // would never return.
  stop = true;
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(strayReads.load(), 0);
}

}  // namespace
}  // namespace foundation
