/*
 * Checks how locale identifiers are brought to ICU's canonical form, which of them are refused,
 * and what is derived from the accepted ones. Locale::fromIdentifier is the entry to all of it: it
 * either throws std::invalid_argument or gives a locale whose identifier, language and layout
 * direction the tests read. The last test touches the process-wide current locale and puts the
 * earlier one back.
 */
#include "platform/foundation/locale.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace foundation {
namespace {

using namespace std::string_view_literals;

// Different spellings of one locale must end as the same identifier, so that later comparisons
// work on text alone: "en-US", "EN_us" and "en_USA" all become "en_US".
TEST(Locale, TakesWhatICUKnowsInICUsCanonicalForm) {
  struct Case {
    const char* label;
    std::string_view identifier;
    const char* canonical;
    const char* language;
  };
  // Canonical form also replaces old codes ("iw" becomes "he"), sorts variants and sorts keywords
  // by key. In "de__1996" the doubled underscore holds the place of the missing region; with one
  // underscore the variant would stand where a region belongs.
  const Case cases[] = {
      {"language", "ar", "ar", "ar"},
      {"ICU id", "en_US", "en_US", "en"},
      {"BCP 47 tag", "en-US", "en_US", "en"},
      {"casing", "EN_us", "en_US", "en"},
      {"script title-cased", "zh-hant-tw", "zh_Hant_TW", "zh"},
      {"numeric region", "es-419", "es_419", "es"},
      {"variants in order", "sl-IT-rozaj-biske", "sl_IT_BISKE_ROZAJ", "sl"},
      {"variant without region", "de-1996", "de__1996", "de"},
      {"ICU's legacy variant", "ja_JP_TRADITIONAL", "ja_JP_TRADITIONAL", "ja"},
      {"Nynorsk's legacy form", "no_NO_NY", "no_NO_NY", "no"},
      {"legacy tag", "art-lojban", "jbo", "jbo"},
      {"grandfathered tag", "i-klingon", "tlh", "tlh"},
      {"extended language", "zh-yue-HK", "yue_HK", "yue"},
      {"old code", "iw", "he", "he"},
      {"three-letter region", "en_USA", "en_US", "en"},
      {"keywords by key, key lower-cased, value kept", "ar@NUMBERS=latn;calendar=Islamic-Civil",
       "ar@calendar=Islamic-Civil;numbers=latn", "ar"},
      {"keywords after a tag's subtags", "ar-SA@numbers=latn", "ar_SA@numbers=latn", "ar"},
      {"Unicode extension", "ar-SA-u-nu-latn", "ar_SA@numbers=latn", "ar"},
      {"private use", "en-x-foo-bar", "en@x=foo-bar", "en"},
  };
  for (const Case& c : cases) {
    const Locale locale = Locale::fromIdentifier(c.identifier);
    EXPECT_EQ(locale.identifier(), c.canonical) << c.label;
    EXPECT_EQ(locale.languageCode(), c.language) << c.label;
    // The canonical form reads back as itself.
    EXPECT_EQ(Locale::fromIdentifier(locale.identifier()), locale) << c.label;
  }
}

// Being well formed is not enough. "xx" and "klingon" have the shape of a language code but name
// no language known to ICU, and "und" or bare keywords name none at all.
TEST(Locale, RefusesWhatICUCannotReadOrNamesNoLanguage) {
  struct Case {
    const char* label;
    std::string_view identifier;
  };
  // The identifier comes to 175 characters, 15 before the run of letters and 160 in it. The table
  // holds a view of this string, so it has to stay alive through the loop.
  const std::string tooLong = "en_US@calendar=" + std::string(160, 'a');
  const Case cases[] = {
      {"empty", ""},
      {"root", "root"},
      {"undetermined language, ICU's root", "und"},
      {"POSIX name", "C"},
      {"unknown two-letter language", "xx"},
      {"long unknown language", "klingon"},
      {"space", "en US"},
      {"encoding", "en_US.UTF-8"},
      {"digits", "123"},
      {"trailing dash", "en-"},
      {"repeated variant", "de-1996-1996"},
      {"bad BCP 47 extension", "en-US-x"},
      {"private use only, no language", "x-foo"},
      {"keyword without value", "ar@numbers="},
      {"keywords without language", "@numbers=latn"},
      {"NUL", "ar\0x"sv},
      {"non-ASCII", "عربي"},
      {"longer than ICU keeps", tooLong},
  };
  for (const Case& c : cases) {
    EXPECT_THROW(Locale::fromIdentifier(c.identifier), std::invalid_argument) << c.label;
  }
}

// The message quotes the identifier as it was given, not a form already partly canonicalised, so
// "en-US-x" keeps its dashes. One input is no identifier at all and the other breaks inside a
// tag's extension.
TEST(Locale, ErrorNamesTheIdentifier) {
  for (const std::string_view identifier : {"en US"sv, "en-US-x"sv}) {
    try {
      Locale::fromIdentifier(identifier);
      ADD_FAILURE() << identifier << " was accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(std::string(error.what()),
                "\"" + std::string(identifier) + "\" is no locale ICU knows");
    }
  }
}

// Direction is asked of the parsed locale, so casing, region and keywords do not matter, and the
// old code "iw" answers as Hebrew does.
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

TEST(Locale, HostSetsTheCurrentLocale) {
  // The current locale is shared by the whole process. Saving and restoring it keeps the change
  // from reaching tests that run later, and a failed EXPECT does not skip the restore because it
  // lets the test go on.
  const Locale saved = Locale::current();
  Locale::setCurrent(Locale::fromIdentifier("ar"));
  EXPECT_EQ(Locale::current().identifier(), "ar");
  Locale::setCurrent(saved);
}

}  // namespace
}  // namespace foundation
