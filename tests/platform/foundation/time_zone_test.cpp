#include "platform/foundation/time_zone.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace foundation {
namespace {

using namespace std::string_view_literals;

TEST(TimeZone, TakesZonesICUKnowsAsICUNamesThem) {
  struct Case {
    const char* label;
    const char* identifier;
    const char* named;
  };
  const Case cases[] = {
      {"zone", "Asia/Riyadh", "Asia/Riyadh"},
      {"three components", "America/Argentina/Buenos_Aires", "America/Argentina/Buenos_Aires"},
      {"link", "Asia/Calcutta", "Asia/Calcutta"},
      {"abbreviation ICU keeps", "PST", "PST"},
      {"another", "JST", "JST"},
      {"System V zone", "SystemV/AST4", "SystemV/AST4"},
      {"name with digits and +", "Etc/GMT+3", "Etc/GMT+3"},
      {"UTC", "UTC", "UTC"},
      {"zero-offset zone of its own", "GMT+0", "GMT+0"},
      {"custom hours", "GMT+3", "GMT+03:00"},
      {"custom, lower-case prefix", "gmt+3", "GMT+03:00"},
      {"custom hours and minutes", "GMT-0530", "GMT-05:30"},
      {"largest custom offset", "GMT+23:59", "GMT+23:59"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TimeZone::fromIdentifier(c.identifier).identifier(), c.named) << c.label;
  }
}

TEST(TimeZone, RefusesWhatICUDoesNotKnow) {
  struct Case {
    const char* label;
    std::string_view identifier;
  };
  const Case cases[] = {
      {"empty", ""},
      {"no such zone", "Mars/Olympus_Mons"},
      {"ICU's unknown zone", "Etc/Unknown"},
      {"case", "asia/riyadh"},
      {"lower-case UTC", "utc"},
      {"UTC as a custom prefix", "UTC+3"},
      {"path", "/usr/share/zoneinfo/Asia/Riyadh"},
      {"NUL", "Asia/Riyadh\0x"sv},
      {"hours past 23", "GMT+24"},
      {"POSIX rule", "<+0330>-3:30"},
  };
  for (const Case& c : cases) {
    EXPECT_THROW(TimeZone::fromIdentifier(c.identifier), std::invalid_argument) << c.label;
  }
  try {
    TimeZone::fromIdentifier("Mars/Olympus_Mons");
    ADD_FAILURE() << "Mars/Olympus_Mons was accepted";
  } catch (const std::invalid_argument& error) {
    EXPECT_EQ(std::string(error.what()), "unknown time zone \"Mars/Olympus_Mons\"");
  }
}

// Sets TZ for one test and puts the variable back as it was.
class ZoneVariable {
 public:
  ZoneVariable() {
    if (const char* value = std::getenv("TZ")) saved_ = value;
  }
  ~ZoneVariable() {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
  }
  void set(const char* value) { setenv("TZ", value, 1); }
  void unset() { unsetenv("TZ"); }

 private:
  std::optional<std::string> saved_;
};

TEST(TimeZone, EnvironmentZoneComesFromTZ) {
  struct Case {
    const char* label;
    const char* tz;
    const char* expected;
  };
  const Case cases[] = {
      {"zone", "Asia/Riyadh", "Asia/Riyadh"},
      {"colon form", ":America/New_York", "America/New_York"},
      {"path into the zone folder", ":/usr/share/zoneinfo/Europe/Paris", "Europe/Paris"},
      {"path into another zone folder", "/opt/tz/zoneinfo/Asia/Tokyo", "Asia/Tokyo"},
      {"path into the POSIX tree", "/usr/share/zoneinfo/posix/Africa/Cairo", "Africa/Cairo"},
      {"zone with its rule in its name", "EST5EDT", "EST5EDT"},
      // POSIX rules count hours west of UTC, the opposite of ICU's custom zones.
      {"POSIX rule, quoted name", "<+0330>-3:30", "GMT+03:30"},
      {"POSIX rule, plain name", "JST-9", "GMT+09:00"},
      {"POSIX rule west of UTC", "<-0530>5:30", "GMT-05:30"},
      {"POSIX rule named UTC", "UTC+3", "GMT-03:00"},
  };
  ZoneVariable variable;
  for (const Case& c : cases) {
    variable.set(c.tz);
    EXPECT_EQ(TimeZone::fromEnvironment().identifier(), c.expected) << c.label;
  }
}

TEST(TimeZone, EnvironmentZonePassesOverATZThatNamesNoZone) {
  ZoneVariable variable;
  variable.unset();
  const TimeZone system = TimeZone::fromEnvironment();
  EXPECT_NO_THROW(TimeZone::fromIdentifier(system.identifier()));
  for (const char* tz : {"", ":", "Mars/Olympus_Mons", "garbage", "../etc/passwd", "/etc/localtime",
                         "<+0330>-3:30:15",
                         // Daylight saving by a rule, which no ICU zone id carries.
                         "EST5EDT,M3.2.0,M11.1.0"}) {
    variable.set(tz);
    EXPECT_EQ(TimeZone::fromEnvironment(), system) << tz;
  }
}

TEST(TimeZone, HostSetsTheCurrentZone) {
  const TimeZone saved = TimeZone::current();
  TimeZone::setCurrent(TimeZone::fromIdentifier("Asia/Riyadh"));
  EXPECT_EQ(TimeZone::current().identifier(), "Asia/Riyadh");
  TimeZone::setCurrent(saved);
}

}  // namespace
}  // namespace foundation
