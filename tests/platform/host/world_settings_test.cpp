// The world made from settings as people give them: what is given replaces the base world's,
// what is left out keeps it, and a setting that does not read is named.

#include "platform/host/world_settings.hpp"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(WorldFrom, GivenSettingsReplaceTheBaseAndTheRestStay) {
  HostWorld base;
  base.containersRoot = "/base";
  base.device = deviceNamed("iphone-13-mini");
  base.stringTable = std::make_shared<const ui::StringTable>();
  const HostWorld kept = worldFrom({.os = "16.4", .scheme = "dark"}, base);
  EXPECT_EQ(kept.containersRoot, "/base");
  EXPECT_EQ(kept.device, base.device);
  EXPECT_EQ(kept.systemVersion, (foundation::OperatingSystemVersion{16, 4, 0}));
  EXPECT_EQ(kept.colorScheme, ui::ColorScheme::dark);
  EXPECT_EQ(kept.stringTable, base.stringTable);
  EXPECT_FALSE(kept.fixedNow);

  // The table is the base locale's: another locale must load its own.
  const HostWorld relocated = worldFrom({.locale = "en_US"}, base);
  EXPECT_EQ(relocated.locale->identifier(), "en_US");
  EXPECT_EQ(relocated.stringTable, nullptr);
}

TEST(WorldFrom, ASettingThatDoesNotReadIsNamed) {
  struct Case {
    WorldSettings settings;
    WorldSetting named;
    const char* says;
  };
  const Case cases[] = {
      {{.now = "yesterday"}, WorldSetting::now, "\"yesterday\" is not an ISO-8601 instant"},
      {{.locale = "not a locale!"}, WorldSetting::locale, "not a locale!"},
      {{.timeZone = "Mars/Olympus"}, WorldSetting::timeZone, "Mars/Olympus"},
      {{.device = "pixel"},
       WorldSetting::device,
       "unknown device \"pixel\" (expected iphone-15-pro"},
      {{.os = "seventeen"}, WorldSetting::os, "\"seventeen\" is not a system version"},
      {{.scheme = "sepia"}, WorldSetting::scheme, "unknown colour scheme \"sepia\""},
      {{.textSize = "huge"}, WorldSetting::textSize, "unknown text size \"huge\""},
      // The first that does not read, in the settings' order.
      {{.device = "pixel", .scheme = "sepia"}, WorldSetting::device, "pixel"},
  };
  for (const Case& c : cases) {
    try {
      worldFrom(c.settings);
      ADD_FAILURE() << c.says << ": accepted";
    } catch (const WorldSettingError& error) {
      EXPECT_EQ(error.setting(), c.named) << c.says;
      EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace host
