#pragma once

// The simulated world of one request: the clock, the containers root, the locale and zone, the
// device and system, the colour scheme and text size (worldFrom makes one from settings).

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/date.hpp"
#include "platform/foundation/locale.hpp"
#include "platform/foundation/process_info.hpp"
#include "platform/foundation/time_zone.hpp"
#include "platform/foundation/world_scope.hpp"
#include "platform/host/device.hpp"
#include "platform/ui/color.hpp"
#include "platform/ui/environment.hpp"
#include "platform/ui/font.hpp"
#include "platform/ui/string_table.hpp"

namespace host {

struct HostWorld {
  std::filesystem::path containersRoot;
  std::optional<foundation::Date> fixedNow;
  // Without them, the environment's: resolved only when a presentation needs them, since the
  // locale is ICU's reading of the environment and so loads ICU.
  std::optional<foundation::Locale> locale;
  std::optional<foundation::TimeZone> timeZone;
  const Device* device = &defaultDevice();
  foundation::OperatingSystemVersion systemVersion{17, 0, 0};
  ui::ColorScheme colorScheme = ui::ColorScheme::light;
  ui::DynamicTypeSize textSize = ui::DynamicTypeSize::large;
  std::shared_ptr<const ui::StringTable> stringTable;
  // Passed on to the thread's world (foundation::ThreadWorld::suiteOpening); none by default.
  std::function<void(std::string_view suite)> suiteOpening;

  // The same settings for one thread: what runs inside foundation::WorldScope(world.threadWorld())
  // reads this world through the platform's ambient API (the clock, the store, the current
  // locale), whatever other threads do meanwhile. Drawing opens it itself (surface.hpp).
  foundation::ThreadWorld threadWorld() const;

  // The locale and zone set, or the process's current ones.
  foundation::Locale effectiveLocale() const;
  foundation::TimeZone effectiveTimeZone() const;

  // The environment a presentation is drawn in on this device.
  ui::EnvironmentValues environment(ui::WidgetFamily family) const;

  ui::LayoutDirection deviceLayoutDirection() const;
};

// Where the extension's string tables live: share/toval-widgets/strings beside the executable's
// bin folder, as the build and an install lay them out, or the folder TOVAL_STRINGS names (a table
// being written, or one a tool made, such as the audit's pseudo-locale).
std::filesystem::path stringsBundle();

}  // namespace host
