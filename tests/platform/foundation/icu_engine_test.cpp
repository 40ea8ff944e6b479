#include "platform/foundation/icu/icu_engine.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/foundation/internationalization_engine.hpp"

namespace foundation {
namespace {

TEST(ICUEngine, IsTheEngineOfProgramsThatLinkICU) {
  EXPECT_EQ(&internationalization(), &icuEngine());
}

// ICU would format in GMT for a zone it does not know.
TEST(ICUEngine, RefusesToFormatInAZoneICUDoesNotKnow) {
  const Date date = Date::fromTimeIntervalSince1970(0);
  for (const char* zone : {"Mars/Olympus_Mons", "Etc/Unknown", "UTC+3", ""}) {
    EXPECT_THROW(icuEngine().format(date, DateStyle::omitted, TimeStyle::shortened, "en_US", zone),
                 std::invalid_argument)
        << zone;
  }
}

}  // namespace
}  // namespace foundation
