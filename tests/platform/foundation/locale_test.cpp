#include "platform/foundation/locale.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace foundation {
namespace {

using namespace std::string_view_literals;

TEST(Locale, AcceptsICUAndBCP47Identifiers) {
  struct Case {
    std::string_view identifier;
    const char* canonical;
    const char* language;
  };
  const Case cases[] = {
      {"ar", "ar", "ar"},
      {"en_US", "en_US", "en"},
      {"en-US", "en_US", "en"},
      {"EN_us", "en_US", "en"},
      {"ar_SA@numbers=latn", "ar_SA@numbers=latn", "ar"},
      {"ar-SA-u-nu-latn", "ar_SA@numbers=latn", "ar"},
      {"en_US_POSIX", "en_US_POSIX", "en"},
      {"zh_Hant_TW", "zh_Hant_TW", "zh"},
      {"fil", "fil", "fil"},
  };
  for (const Case& c : cases) {
    const Locale locale = Locale::fromIdentifier(c.identifier);
    EXPECT_EQ(locale.identifier(), c.canonical) << c.identifier;
    EXPECT_EQ(locale.languageCode(), c.language) << c.identifier;
  }
}

TEST(Locale, RejectsIdentifiersWithoutAKnownLanguage) {
  const std::string tooLong = "en_US@calendar=" + std::string(200, 'a');
  struct Case {
    const char* label;
    std::string_view identifier;
  };
  const Case cases[] = {
      {"empty", ""},
      {"unknown language", "xx"},
      {"unknown language with a script", "zz_Latn"},
      {"root", "root"},
      {"POSIX name", "C"},
      {"space", "en US"},
      {"punctuation", "!!"},
      {"digits", "123"},
      {"trailing dash", "en-"},
      {"bad BCP 47 subtag", "en-US-x"},
      {"NUL", "ar\0x"sv},
      {"non-ASCII", "عربي"},
      {"longer than ICU keeps", tooLong},
  };
  for (const Case& c : cases) {
    EXPECT_THROW(Locale::fromIdentifier(c.identifier), std::invalid_argument) << c.label;
  }
}

TEST(Locale, ErrorNamesTheIdentifier) {
  try {
    Locale::fromIdentifier("xx");
    FAIL() << "xx was accepted";
  } catch (const std::invalid_argument& error) {
    EXPECT_EQ(std::string(error.what()), "locale \"xx\" names no language ICU knows");
  }
}

TEST(Locale, LayoutDirectionFollowsTheLanguage) {
  struct Case {
    const char* identifier;
    CharacterDirection expected;
  };
  const Case cases[] = {
      {"ar", CharacterDirection::rightToLeft},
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

TEST(TimeZone, AcceptsZonesICUKnows) {
  struct Case {
    const char* identifier;
    const char* canonical;
  };
  const Case cases[] = {
      {"Asia/Riyadh", "Asia/Riyadh"},
      {"America/New_York", "America/New_York"},
      {"UTC", "UTC"},
      {"GMT+3", "GMT+03:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TimeZone::fromIdentifier(c.identifier).identifier(), c.canonical) << c.identifier;
  }
}

TEST(TimeZone, RejectsUnknownZones) {
  for (std::string_view identifier : {""sv, "Mars/Olympus_Mons"sv, "Etc/Unknown"sv, "asia/riyadh"sv,
                                      "Asia/Riyadh\0x"sv, "GMT+99"sv, "\xff"sv}) {
    EXPECT_THROW(TimeZone::fromIdentifier(identifier), std::invalid_argument) << identifier;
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
