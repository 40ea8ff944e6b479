#pragma once

// The simulated world of one host run: what the global options of the command line set.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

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

  // Makes this world the process's: the clock, the containers root, the locale, zone and version.
  void install() const;

  // The same settings for one thread: a render inside foundation::WorldScope(world.threadWorld())
  // sees this world whatever other threads draw meanwhile.
  foundation::ThreadWorld threadWorld() const;

  // The locale and zone set, or the process's current ones.
  foundation::Locale effectiveLocale() const;
  foundation::TimeZone effectiveTimeZone() const;

  // The environment a presentation is drawn in on this device.
  ui::EnvironmentValues environment(ui::WidgetFamily family) const;

  ui::LayoutDirection deviceLayoutDirection() const;
};

// Where the extension's string tables live: share/toval-widgets/strings beside the executable's
// bin folder, as the build and an install lay them out.
std::filesystem::path stringsBundle();

}  // namespace host
