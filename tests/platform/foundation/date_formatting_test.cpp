/*
 * Checks the text that dates are formatted to for a locale, zone and style, and the cache of
 * formatters behind it. Two instants twelve hours apart feed most of the tables, and the expected
 * strings are exact, down to the narrow no-break space before AM and PM and the Arabic-Indic
 * digits. The cache tests count how many formatters get built and then use one formatter from many
 * threads. The current locale and zone are shared state, so the test that changes them puts them
 * back.
 */
#include "platform/foundation/date_formatting.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace foundation {
namespace {

// 2024-12-16T06:30:00Z: 09:30 in Riyadh (UTC+3, no daylight saving).
const Date kMorning = Date(756000000 + 6.5 * 3600);
// 21:30 in Riyadh, which shows the same 9:30 on a 12-hour clock, so only the day-period mark tells
// the two instants apart.
const Date kEvening = kMorning.addingTimeInterval(12 * 3600);

std::string shortTime(Date date, const char* locale, const char* zone) {
  return formatted(date, DateStyle::omitted, TimeStyle::shortened, Locale::fromIdentifier(locale),
                   TimeZone::fromIdentifier(zone));
}

TEST(DateFormatting, ShortTimeOfDayInTheLocaleAndZone) {
  struct Case {
    const char* label;
    Date date;
    const char* locale;
    const char* zone;
    const char* expected;
  };
  // Los Angeles is eight hours behind UTC in December, so 06:30 becomes 22:30 of the day before,
  // and an offset of -0530 gives 1:00. Midnight in Riyadh is 21:00 UTC, three hours before
  // 756000000, and a 12-hour clock writes it as 12:00, not 0:00.
  const Case cases[] = {
      {"en_US morning", kMorning, "en_US", "Asia/Riyadh", "9:30\u202FAM"},
      {"en_US evening", kEvening, "en_US", "Asia/Riyadh", "9:30\u202FPM"},
      {"same instant in UTC", kMorning, "en_US", "UTC", "6:30\u202FAM"},
      {"zone behind UTC, day before", kMorning, "en_US", "America/Los_Angeles", "10:30\u202FPM"},
      {"ar morning", kMorning, "ar", "Asia/Riyadh", "\u0669:\u0663\u0660 \u0635"},
      {"ar evening", kEvening, "ar", "Asia/Riyadh", "\u0669:\u0663\u0660 \u0645"},
      {"ar midnight", Date(756000000 - 3 * 3600), "ar", "Asia/Riyadh",
       "\u0661\u0662:\u0660\u0660 \u0635"},
      {"ar with Latin digits", kMorning, "ar@numbers=latn", "Asia/Riyadh", "9:30 \u0635"},
      {"24-hour locale", kEvening, "fr", "UTC", "18:30"},
      {"language without data, ICU's root data", kEvening, "tlh", "UTC", "18:30"},
      {"custom offset", kMorning, "en_US", "GMT-0530", "1:00\u202FAM"},
      {"before 1970", Date::fromTimeIntervalSince1970(-3600), "en_US", "UTC", "11:00\u202FPM"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shortTime(c.date, c.locale, c.zone), c.expected) << c.label;
  }
}

TEST(DateFormatting, DateAndTimeStyles) {
  struct Case {
    DateStyle date;
    TimeStyle time;
    const char* expected;
  };
  // Omitting both parts gives an empty string, not a default style. With both present, the date
  // comes first and a comma joins them.
  const Case cases[] = {
      {DateStyle::omitted, TimeStyle::omitted, ""},
      {DateStyle::numeric, TimeStyle::omitted, "12/16/2024"},
      {DateStyle::abbreviated, TimeStyle::omitted, "Dec 16, 2024"},
      {DateStyle::long_, TimeStyle::omitted, "December 16, 2024"},
      {DateStyle::complete, TimeStyle::omitted, "Monday, December 16, 2024"},
      {DateStyle::omitted, TimeStyle::standard, "9:30:00\u202FAM"},
      {DateStyle::omitted, TimeStyle::complete, "9:30:00\u202FAM GMT+3"},
      {DateStyle::abbreviated, TimeStyle::shortened, "Dec 16, 2024, 9:30\u202FAM"},
  };
  const Locale locale = Locale::fromIdentifier("en_US");
  const TimeZone zone = TimeZone::fromIdentifier("Asia/Riyadh");
  for (const Case& c : cases) {
    EXPECT_EQ(formatted(kMorning, c.date, c.time, locale, zone), c.expected)
        << static_cast<int>(c.date) << "/" << static_cast<int>(c.time);
  }
}

TEST(DateFormatting, BuildsOneFormatterPerLocaleZoneAndStyle) {
  const Locale locale = Locale::fromIdentifier("ar_EG");
  const TimeZone cairo = TimeZone::fromIdentifier("Africa/Cairo");
  const TimeZone riyadh = TimeZone::fromIdentifier("Asia/Riyadh");
  // Earlier tests may have built formatters already, so the checks compare against this baseline.
  // They hold only if none of the keys below has been formatted before in the process.
  const auto built = dateFormattersBuilt();
  formatted(kMorning, DateStyle::omitted, TimeStyle::shortened, locale, cairo);
  // Another date under the same key must reuse the formatter, so two calls add one.
  formatted(kEvening, DateStyle::omitted, TimeStyle::shortened, locale, cairo);
  EXPECT_EQ(dateFormattersBuilt(), built + 1);
  formatted(kMorning, DateStyle::omitted, TimeStyle::shortened, locale, riyadh);
  // A new zone and then a new time style each need a formatter of their own, which brings the
  // total to three.
  formatted(kMorning, DateStyle::omitted, TimeStyle::standard, locale, riyadh);
  EXPECT_EQ(dateFormattersBuilt(), built + 3);
  // Going back to the first key builds nothing, so the later keys have not pushed it out.
  formatted(kMorning, DateStyle::omitted, TimeStyle::shortened, locale, cairo);
  EXPECT_EQ(dateFormattersBuilt(), built + 3);
}

TEST(DateFormatting, CurrentLocaleAndZoneAreTheHosts) {
  // Saved before either is changed, since other tests may read the same current values. The check
  // below is an EXPECT, so a mismatch still lets the restoring lines run.
  const Locale savedLocale = Locale::current();
  const TimeZone savedZone = TimeZone::current();
  Locale::setCurrent(Locale::fromIdentifier("ar"));
  TimeZone::setCurrent(TimeZone::fromIdentifier("Asia/Riyadh"));
  EXPECT_EQ(formatted(kMorning, DateStyle::omitted, TimeStyle::shortened),
            "\u0669:\u0663\u0660 \u0635");
  Locale::setCurrent(savedLocale);
  TimeZone::setCurrent(savedZone);
}

// Threads share the cache and one formatter per key; under ThreadSanitizer a missing lock on
// either shows as a race.
TEST(DateFormatting, ThreadsShareFormattersSafely) {
  const Locale locale = Locale::fromIdentifier("en_US");
  const TimeZone zone = TimeZone::fromIdentifier("Asia/Riyadh");
  std::vector<std::thread> threads;
  // One slot per thread, sized before any thread starts, so the counts need no lock. They are read
  // only after the joins.
  std::vector<int> wrong(8, 0);
  for (int t = 0; t < 8; ++t) {
    // t is copied because the loop goes on changing it; the rest is captured by reference and
    // outlives the threads, which are joined below.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        // Each thread its own minute past 09:00, so a mixed-up calendar shows.
        const Date date = kMorning.addingTimeInterval((t - 30) * 60.0);
        // Thread 3 formats 9:30 less 27 minutes, which is "9:03". The "9:0" prefix works only for
        // one-digit thread numbers, so more than ten threads would need another way to build the
        // text.
        const std::string expected = "9:0" + std::to_string(t) + "\u202FAM";
        if (formatted(date, DateStyle::omitted, TimeStyle::shortened, locale, zone) != expected) {
          ++wrong[t];
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace foundation
