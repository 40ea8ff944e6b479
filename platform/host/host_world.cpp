#include "platform/host/host_world.hpp"

#include "platform/foundation/clock.hpp"
#include "platform/foundation/user_defaults.hpp"

namespace host {

void HostWorld::install() const {
  if (fixedNow) {
    foundation::Clock::fix(*fixedNow);
  } else {
    foundation::Clock::unfix();
  }
  foundation::UserDefaults::setContainersRoot(containersRoot);
  if (locale) foundation::Locale::setCurrent(*locale);
  if (timeZone) foundation::TimeZone::setCurrent(*timeZone);
  foundation::ProcessInfo::setOperatingSystemVersion(systemVersion);
}

foundation::ThreadWorld HostWorld::threadWorld() const {
  std::string root = containersRoot.native();
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return {.now = fixedNow,
          .containersRoot = root.empty() ? std::nullopt : std::optional(std::move(root)),
          .locale = locale,
          .timeZone = timeZone,
          .systemVersion = systemVersion};
}

foundation::Locale HostWorld::effectiveLocale() const {
  return locale ? *locale : foundation::Locale::current();
}

foundation::TimeZone HostWorld::effectiveTimeZone() const {
  return timeZone ? *timeZone : foundation::TimeZone::current();
}

ui::LayoutDirection HostWorld::deviceLayoutDirection() const {
  return effectiveLocale().layoutDirection() == foundation::CharacterDirection::rightToLeft
             ? ui::LayoutDirection::rightToLeft
             : ui::LayoutDirection::leftToRight;
}

ui::EnvironmentValues HostWorld::environment(ui::WidgetFamily family) const {
  ui::EnvironmentValues values;
  values.colorScheme = colorScheme;
  values.layoutDirection = deviceLayoutDirection();
  values.widgetFamily = family;
  values.dynamicTypeSize = textSize;
  values.locale = effectiveLocale().identifier();
  values.timeZone = effectiveTimeZone().identifier();
  values.stringTable = stringTable;
  values.now = foundation::Clock::now();
  return values;
}

std::filesystem::path stringsBundle() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return executable.parent_path().parent_path() / "share" / "toval-widgets" / "strings";
}

}  // namespace host
