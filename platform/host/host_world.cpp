/*
 * Turns one request's settings into what the platform reads: a ThreadWorld for ambient calls and
 * EnvironmentValues for drawing. Locale and zone fall back to the process's current ones when
 * unset.
 */
#include "platform/host/host_world.hpp"

#include <cstdlib>

#include "platform/foundation/clock.hpp"

namespace host {

foundation::ThreadWorld HostWorld::threadWorld() const {
  // Trailing slashes go, but a lone "/" stays: "/data//" becomes "/data". An empty root is passed
  // on as no root at all.
  std::string root = containersRoot.native();
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return {.now = fixedNow,
          .containersRoot = root.empty() ? std::nullopt : std::optional(std::move(root)),
          .locale = locale,
          .timeZone = timeZone,
          .systemVersion = systemVersion,
          .suiteOpening = suiteOpening};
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
  // With no locale set, this resolves the process's current one, so building an environment can
  // load ICU.
  values.layoutDirection = deviceLayoutDirection();
  values.widgetFamily = family;
  values.dynamicTypeSize = textSize;
  values.stringTable = stringTable;
  values.now = fixedNow.value_or(foundation::Clock::now());
  return values;
}

std::filesystem::path stringsBundle() {
  // An empty TOVAL_STRINGS counts as unset.
  if (const char* folder = std::getenv("TOVAL_STRINGS"); folder != nullptr && *folder != '\0') {
    return folder;
  }
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  // For an executable /opt/bin/x this gives /opt/share/toval-widgets/strings.
  return executable.parent_path().parent_path() / "share" / "toval-widgets" / "strings";
}

}  // namespace host
