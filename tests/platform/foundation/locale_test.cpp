#include "platform/foundation/locale.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace foundation {
namespace {

using namespace std::string_view_literals;

TEST(Locale, TakesICUIdentifiersAndLanguageTagsInICUForm) {
  struct Case {
    const char* label;
    std::string_view identifier;
    const char* canonical;
    const char* language;
  };
  const Case cases[] = {
      {"language", "ar", "ar", "ar"},
      {"ICU id", "en_US", "en_US", "en"},
      {"BCP 47 tag", "en-US", "en_US", "en"},
      {"casing", "EN_us", "en_US", "en"},
      {"script title-cased", "zh-hant-tw", "zh_Hant_TW", "zh"},
      {"script and no region", "sr_LATN", "sr_Latn", "sr"},
      {"numeric region", "es-419", "es_419", "es"},
      {"variant upper-cased", "ca-es-valencia", "ca_ES_VALENCIA", "ca"},
      {"variants in order", "sl-IT-rozaj-biske", "sl_IT_BISKE_ROZAJ", "sl"},
      {"variant without region", "de-1996", "de__1996", "de"},
      {"ICU's empty region", "de__1996", "de__1996", "de"},
      {"script, empty region, variant", "sr_Latn__POSIX", "sr_Latn__POSIX", "sr"},
      {"three-letter language", "fil", "fil", "fil"},
      {"long language", "klingon", "klingon", "klingon"},
      {"old code kept", "iw", "iw", "iw"},
      {"unknown language", "xx", "xx", "xx"},
      {"unknown language with script", "zz_Latn", "zz_Latn", "zz"},
      {"keyword", "ar_SA@numbers=latn", "ar_SA@numbers=latn", "ar"},
      {"keywords by key, key lower-cased, value kept", "ar@NUMBERS=latn;calendar=Islamic-Civil",
       "ar@calendar=Islamic-Civil;numbers=latn", "ar"},
      {"keywords after a tag's subtags", "ar-SA@numbers=latn", "ar_SA@numbers=latn", "ar"},
      {"Unicode extension", "ar-SA-u-nu-latn", "ar_SA@numbers=latn", "ar"},
      {"two extension keys", "ar-u-nu-latn-ca-islamic", "ar@calendar=islamic;numbers=latn", "ar"},
      {"private use", "en-x-foo-bar", "en@x=foo-bar", "en"},
      {"grandfathered tag", "i-klingon", "tlh", "tlh"},
  };
  for (const Case& c : cases) {
    const Locale locale = Locale::fromIdentifier(c.identifier);
    EXPECT_EQ(locale.identifier(), c.canonical) << c.label;
    EXPECT_EQ(locale.languageCode(), c.language) << c.label;
    // The canonical form reads back as itself.
    EXPECT_EQ(Locale::fromIdentifier(locale.identifier()), locale) << c.label;
  }
}

TEST(Locale, RefusesIdentifiersThatAreNotWellFormed) {
  const std::string longest = "en_US@calendar=" + std::string(156 - 15, 'a');
  const std::string tooLong = longest + "a";
  ASSERT_NO_THROW(Locale::fromIdentifier(longest));
  struct Case {
    const char* label;
    std::string_view identifier;
  };
  const Case cases[] = {
      {"empty", ""},
      {"root", "root"},
      {"undetermined language, ICU's root", "und"},
      {"POSIX name", "C"},
      {"one letter", "e"},
      {"four-letter language", "engl"},
      {"nine-letter language", "abcdefghi"},
      {"no language", "_US"},
      {"space", "en US"},
      {"dot", "en_US.UTF-8"},
      {"punctuation", "!!"},
      {"digits", "123"},
      {"trailing dash", "en-"},
      {"trailing underscore", "en_"},
      {"double dash", "en--US"},
      {"empty region with nothing after", "de__"},
      {"empty region before a region", "en__US"},
      {"three-letter region", "en_USA"},
      {"short variant", "en_US_ABC"},
      {"repeated variant", "de-1996-1996"},
      {"script after region", "en_US_Latn"},
      {"extended language", "zh-yue-HK"},
      {"bad BCP 47 extension", "en-US-x"},
      {"extension with no key", "en-US-u"},
      {"extension after an ICU separator", "en_US-u-nu-latn"},
      {"private use only, no language", "x-foo"},
      {"keyword without value", "ar@numbers="},
      {"keyword without key", "ar@=latn"},
      {"keyword without =", "ar@numbers"},
      {"trailing ;", "ar@numbers=latn;"},
      {"repeated keyword", "ar@numbers=latn;Numbers=arab"},
      {"second @", "ar@numbers=latn@x=y"},
      {"slash in a value", "en@timezone=America/New_York"},
      {"keywords without language", "@numbers=latn"},
      {"NUL", "ar\0x"sv},
      {"non-ASCII", "عربي"},
      {"longer than ICU keeps", tooLong},
  };
  for (const Case& c : cases) {
    EXPECT_THROW(Locale::fromIdentifier(c.identifier), std::invalid_argument) << c.label;
  }
}

TEST(Locale, ErrorNamesTheIdentifier) {
  for (const std::string_view identifier : {"en US"sv, "en-US-x"sv}) {
    try {
      Locale::fromIdentifier(identifier);
      ADD_FAILURE() << identifier << " was accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(std::string(error.what()),
                "\"" + std::string(identifier) + "\" is not a well-formed locale identifier");
    }
  }
}

TEST(Locale, LayoutDirectionFollowsTheLanguage) {
  struct Case {
    const char* identifier;
    CharacterDirection expected;
  };
  const Case cases[] = {
      {"ar", CharacterDirection::rightToLeft},
      {"AR-sa", CharacterDirection::rightToLeft},
      {"ar_SA@numbers=latn", CharacterDirection::rightToLeft},
      {"he_IL", CharacterDirection::rightToLeft},
      {"iw", CharacterDirection::rightToLeft},
      {"fa_IR", CharacterDirection::rightToLeft},
      {"ur_PK", CharacterDirection::rightToLeft},
      {"en_US", CharacterDirection::leftToRight},
      {"fr", CharacterDirection::leftToRight},
      {"zh_Hant_TW", CharacterDirection::leftToRight},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Locale::fromIdentifier(c.identifier).layoutDirection(), c.expected) << c.identifier;
  }
}

TEST(TimeZone, TakesSystemZonesAndCustomOffsetsInICUForm) {
  struct Case {
    const char* label;
    const char* identifier;
    const char* canonical;
  };
  const Case cases[] = {
      {"zone", "Asia/Riyadh", "Asia/Riyadh"},
      {"three components", "America/Argentina/Buenos_Aires", "America/Argentina/Buenos_Aires"},
      {"link", "Asia/Calcutta", "Asia/Calcutta"},
      {"name with digits and +", "Etc/GMT+3", "Etc/GMT+3"},
      {"UTC", "UTC", "UTC"},
      {"GMT", "GMT", "GMT"},
      {"zero-offset zone of its own", "GMT+0", "GMT+0"},
      {"hours", "GMT+3", "GMT+03:00"},
      {"negative hours", "GMT-3", "GMT-03:00"},
      {"UTC prefix", "UTC+3", "GMT+03:00"},
      {"lower-case prefix", "gmt+3", "GMT+03:00"},
      {"colon minutes", "GMT+3:30", "GMT+03:30"},
      {"two-digit hours and minutes", "GMT-0530", "GMT-05:30"},
      {"one-digit hours and minutes", "GMT+330", "GMT+03:30"},
      {"canonical form", "GMT+03:00", "GMT+03:00"},
      {"largest offset", "GMT+23:59", "GMT+23:59"},
      {"zero offset", "GMT-00:00", "GMT"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TimeZone::fromIdentifier(c.identifier).identifier(), c.canonical) << c.label;
  }
}

TEST(TimeZone, RefusesWhatNamesNoZone) {
  const std::string overLong = "Asia/" + std::string(200, 'a');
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
      {"folder", "Asia"},
      {"trailing slash", "Asia/Riyadh/"},
      {"empty component", "Asia//Riyadh"},
      {"absolute path", "/usr/share/zoneinfo/Asia/Riyadh"},
      {"out of the folder", "../../../etc/passwd"},
      {"up and back", "Asia/../Asia/Riyadh"},
      {"dot component", "./Asia/Riyadh"},
      {"space", "Asia/Riyadh "},
      {"NUL", "Asia/Riyadh\0x"sv},
      {"non-ASCII", "\xff"},
      {"over-long", overLong},
      {"file that is no zone file", "leapseconds"},
      {"rules for POSIX TZ strings", "posixrules"},
      {"link to /etc/localtime", "localtime"},
      {"the never-set placeholder", "Factory"},
      {"POSIX tree", "posix/Asia/Riyadh"},
      {"leap-second tree", "right/Asia/Riyadh"},
      {"hours past 23", "GMT+24"},
      {"minutes past 59", "GMT+03:60"},
      {"one-digit minutes", "GMT+3:5"},
      {"three-digit hours", "GMT+003:00"},
      {"seconds", "GMT+1:00:30"},
      {"five digits", "GMT+12345"},
      {"two signs", "GMT+-3"},
      {"sign alone", "GMT+"},
      {"no sign", "GMT3"},
      {"other prefix", "EST+3"},
  };
  for (const Case& c : cases) {
    EXPECT_THROW(TimeZone::fromIdentifier(c.identifier), std::invalid_argument) << c.label;
  }
}

TEST(TimeZone, ErrorNamesTheIdentifier) {
  try {
    TimeZone::fromIdentifier("Mars/Olympus_Mons");
    FAIL() << "Mars/Olympus_Mons was accepted";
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
      {"custom offset", "UTC+3", "GMT+03:00"},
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
  for (const char* tz : {"", ":", "EST5EDT,M3.2.0,M11.1.0", "Mars/Olympus_Mons", "../etc/passwd",
                         "/etc/localtime"}) {
    variable.set(tz);
    EXPECT_EQ(TimeZone::fromEnvironment(), system) << tz;
  }
}

class CurrentLocaleTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Locale::setCurrent(savedLocale_);
    TimeZone::setCurrent(savedZone_);
  }

 private:
  Locale savedLocale_ = Locale::current();
  TimeZone savedZone_ = TimeZone::current();
};

TEST_F(CurrentLocaleTest, HostSetsTheCurrentLocaleAndZone) {
  Locale::setCurrent(Locale::fromIdentifier("ar"));
  TimeZone::setCurrent(TimeZone::fromIdentifier("Asia/Riyadh"));
  EXPECT_EQ(Locale::current().identifier(), "ar");
  EXPECT_EQ(TimeZone::current().identifier(), "Asia/Riyadh");
}

}  // namespace
}  // namespace foundation
