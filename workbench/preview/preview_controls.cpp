// A request's controls read into the world it draws in, and the string tables of its locales.

#include "workbench/preview/preview_controls.hpp"

#include <charconv>
#include <cmath>

#include "platform/foundation/clock.hpp"
#include "workbench/preview/preview_site.hpp"
#include "workbench/preview/preview_state_file.hpp"

namespace host {
namespace {

using Refusal = PreviewSite::Refusal;

}  // namespace

std::shared_ptr<const ui::StringTable> PreviewSite::stringTable(const std::string& locale) {
  const std::lock_guard lock(stringTablesLock_);
  auto& table = stringTables_[locale];
  if (!table) table = ui::loadStringTable(stringsBundle(), locale);
  return table;
}

std::variant<PreviewSite::Asked, Refusal> PreviewSite::asked(const HttpRequest& request,
                                                             bool drawsActivity) {
  // The world the controls ask for: each control the global option of the same name.
  Asked asked{.world = settings_.world};
  HostWorld& world = asked.world;
  const auto given = [&](const char* name) -> std::optional<std::string> {
    auto value = request.parameter(name);
    if (!value || value->empty()) return std::nullopt;
    return value;
  };
  if (const auto device = given("device")) {
    world.device = deviceNamed(*device);
    if (world.device == nullptr) return Refusal{400, "device: unknown device \"" + *device + "\""};
  }
  if (const auto os = given("os")) {
    const auto version = foundation::OperatingSystemVersion::parse(*os);
    if (!version) return Refusal{400, "os: \"" + *os + "\" is not a system version"};
    world.systemVersion = *version;
  }
  if (const auto scheme = given("scheme")) {
    if (*scheme != "light" && *scheme != "dark") {
      return Refusal{400, "scheme: unknown colour scheme \"" + *scheme + "\""};
    }
    world.colorScheme = *scheme == "dark" ? ui::ColorScheme::dark : ui::ColorScheme::light;
  }
  if (const auto size = given("textSize")) {
    const auto textSize = ui::dynamicTypeSizeNamed(*size);
    if (!textSize) return Refusal{400, "textSize: unknown text size \"" + *size + "\""};
    world.textSize = *textSize;
  }
  try {
    if (const auto locale = given("locale")) {
      world.locale = foundation::Locale::fromIdentifier(*locale);
    }
  } catch (const std::exception& error) {
    return Refusal{400, std::string("locale: ") + error.what()};
  }
  try {
    if (const auto zone = given("timeZone")) {
      world.timeZone = foundation::TimeZone::fromIdentifier(*zone);
    }
  } catch (const std::exception& error) {
    return Refusal{400, std::string("timeZone: ") + error.what()};
  }
  if (const auto scenario = given("scenario")) {
    const auto found = std::find_if(settings_.scenarios.begin(), settings_.scenarios.end(),
                                    [&](const auto& named) { return named.first == *scenario; });
    if (found == settings_.scenarios.end()) {
      return Refusal{400, "scenario: unknown scenario \"" + *scenario + "\""};
    }
    world.containersRoot = found->second;
  }
  std::optional<foundation::Date> checkIn;
  if (const auto instant = given("checkIn")) {
    checkIn = foundation::Date::fromISO8601(*instant);
    if (!checkIn) return Refusal{400, "checkIn: \"" + *instant + "\" is not an ISO-8601 instant"};
  }
  double elapsed = 0;
  if (const auto seconds = given("elapsed")) {
    const auto [end, error] =
        std::from_chars(seconds->data(), seconds->data() + seconds->size(), elapsed);
    if (error != std::errc() || end != seconds->data() + seconds->size() ||
        !std::isfinite(elapsed) || elapsed < 0 || elapsed > kClockRange) {
      return Refusal{400, "elapsed: \"" + *seconds + "\" is not a number of seconds from 0 to " +
                              std::to_string(static_cast<int>(kClockRange))};
    }
  }
  if (checkIn) {
    world.fixedNow = checkIn->addingTimeInterval(elapsed);
  } else if (!world.fixedNow) {
    world.fixedNow = foundation::Clock::now();
  }

  if (drawsActivity) {
    if (activity_ == nullptr) return Refusal{404, "the extension offers no Live Activity"};
    if (settings_.stateFile) {
      auto read = readStateFile(*settings_.stateFile);
      if (auto* refusal = std::get_if<Refusal>(&read)) return std::move(*refusal);
      asked.record = std::get<std::string>(std::move(read));
    } else if (activity_->stateRecordAt) {
      if (!checkIn) return Refusal{400, "checkIn: give the check-in instant"};
      asked.record = activity_->stateRecordAt(*checkIn);
    } else {
      return Refusal{422, "this activity's state is not made from an instant; use --state"};
    }
  }
  return asked;
}

}  // namespace host
