// Our answers for a table of ids, pinned, beside what ICU itself makes of the same ids: an ICU
// upgrade that changes what an id means, or which ids it knows, fails here rather than moving
// the widget's texts silently.

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/foundation/locale.hpp"
#include "platform/foundation/time_zone.hpp"

namespace foundation {
namespace {

// 2026-01-15T12:00:00Z and 2026-07-15T12:00:00Z, in ICU's milliseconds: winter and summer.
constexpr UDate kJanuary = 1768478400000.0;
constexpr UDate kJuly = 1784116800000.0;

// A fixed instant in the locale's own words: its names of day and month, its digits.
std::string formattedByICU(const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  icu::SimpleDateFormat format(icu::UnicodeString("EEEE d MMMM y h:mm a"), locale, status);
  format.adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
  icu::UnicodeString text;
  format.format(kJanuary, text);
  std::string out;
  text.toUTF8String(out);
  return U_SUCCESS(status) ? out : u_errorName(status);
}

TEST(ICUAgreement, LocalesNameWhatICUNamesByThem) {
  struct Case {
    const char* identifier;
    std::optional<std::string> ours;  // nullopt: refused
  };
  const Case cases[] = {
      {"ar", "ar"},
      {"ar-SA-u-nu-latn", "ar_SA@numbers=latn"},
      {"en-US", "en_US"},
      {"zh-hant-tw", "zh_Hant_TW"},
      {"ja_JP_TRADITIONAL", "ja_JP_TRADITIONAL"},
      {"no_NO_NY", "no_NO_NY"},
      {"art-lojban", "jbo"},
      {"iw", "he"},
      {"sr_Latn", "sr_Latn"},
      {"xx", std::nullopt},
      {"root", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.identifier);
    const std::string text = c.identifier;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icu = text.find('-') != std::string::npos
                                ? icu::Locale::forLanguageTag(text, status)
                                : icu::Locale(text.c_str());
    ASSERT_TRUE(U_SUCCESS(status));
    if (!c.ours) {
      EXPECT_THROW(Locale::fromIdentifier(c.identifier), std::invalid_argument);
      continue;
    }
    const Locale locale = Locale::fromIdentifier(c.identifier);
    EXPECT_EQ(locale.identifier(), *c.ours);
    // Our canonical id formats exactly as ICU formats the id it was given.
    EXPECT_EQ(formattedByICU(icu::Locale(locale.identifier().c_str())), formattedByICU(icu));
  }
}

TEST(ICUAgreement, ZonesHaveICUsOffsets) {
  struct Case {
    const char* identifier;
    std::optional<std::string> ours;  // nullopt: refused
    int januaryMinutes, julyMinutes;  // ICU's offsets from UTC
  };
  const Case cases[] = {
      {"Asia/Riyadh", "Asia/Riyadh", 180, 180},
      {"America/New_York", "America/New_York", -300, -240},
      {"PST", "PST", -480, -420},
      {"IST", "IST", 330, 330},
      {"SystemV/AST4", "SystemV/AST4", -240, -240},
      {"Asia/Tehran", "Asia/Tehran", 210, 210},
      {"GMT+3:30", "GMT+03:30", 210, 210},
      {"UTC", "UTC", 0, 0},
      // Newer than the zone data of the ICU this was pinned with: refused, not taken as GMT.
      {"America/Ciudad_Juarez", std::nullopt, 0, 0},
      {"Mars/Olympus_Mons", std::nullopt, 0, 0},
  };
  icu::UnicodeString unknown;
  icu::TimeZone::getUnknown().getID(unknown);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.identifier);
    const std::unique_ptr<icu::TimeZone> icu(icu::TimeZone::createTimeZone(c.identifier));
    icu::UnicodeString icuName;
    icu->getID(icuName);
    if (!c.ours) {
      EXPECT_EQ(icuName, unknown);
      EXPECT_THROW(TimeZone::fromIdentifier(c.identifier), std::invalid_argument);
      continue;
    }
    EXPECT_EQ(TimeZone::fromIdentifier(c.identifier).identifier(), *c.ours);
    const std::unique_ptr<icu::TimeZone> named(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(*c.ours)));
    for (const auto& [instant, minutes] :
         {std::pair{kJanuary, c.januaryMinutes}, std::pair{kJuly, c.julyMinutes}}) {
      int32_t raw = 0, daylight = 0;
      UErrorCode status = U_ZERO_ERROR;
      named->getOffset(instant, false, raw, daylight, status);
      ASSERT_TRUE(U_SUCCESS(status));
      EXPECT_EQ((raw + daylight) / 60000, minutes);
    }
  }
}

}  // namespace
}  // namespace foundation
