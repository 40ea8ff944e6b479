#include "platform/foundation/icu/icu_engine.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "platform/foundation/internationalization_engine.hpp"

namespace foundation {
namespace {

TEST(ICUEngine, IsTheEngineOfProgramsThatLinkICU) {
  EXPECT_EQ(&internationalization(), &icuEngine());
}

TEST(ICUEngine, LanguageTagsInICUFormOrRefusedByTheStrictParser) {
  struct Case {
    const char* tag;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"ar-SA-u-nu-latn", "ar_SA@numbers=latn"},
      {"de-DE-u-co-phonebk", "de_DE@collation=phonebook"},
      {"en-u-ca-islamic-umalqura", "en@calendar=islamic-umalqura"},
      {"en-x-foo", "en@x=foo"},
      {"i-klingon", "tlh"},
      {"en-US-x", std::nullopt},
      {"en-US-u", std::nullopt},
      {"en_US-u-nu-latn", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(icuEngine().localeIdentifierForLanguageTag(c.tag), c.expected) << c.tag;
  }
}

// ICU would format in GMT for a zone it does not know; the system's zone database can hold zones
// newer than ICU's data.
TEST(ICUEngine, RefusesToFormatInAZoneICUDoesNotKnow) {
  const Date date = Date::fromTimeIntervalSince1970(0);
  for (const char* zone : {"Mars/Olympus_Mons", "Etc/Unknown", "UTC+3"}) {
    EXPECT_THROW(icuEngine().format(date, DateStyle::omitted, TimeStyle::shortened, "en_US", zone),
                 std::invalid_argument)
        << zone;
  }
}

}  // namespace
}  // namespace foundation
