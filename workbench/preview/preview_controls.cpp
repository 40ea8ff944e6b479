// A request's controls read into the world it draws in, and the string tables of its locales.

#include "workbench/preview/preview_controls.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <utility>

#include "platform/foundation/clock.hpp"
#include "platform/host/world_settings.hpp"
#include "workbench/preview/preview_site.hpp"
#include "workbench/preview/preview_state_file.hpp"

namespace host {
namespace {

using Refusal = PreviewSite::Refusal;

}  // namespace

// Loads a locale's table on first use and shares it afterwards. The lock is held through the load,
// so two requests for a new locale cannot both load it. A slot left empty, as after a load that
// threw, is tried again on the next call.
std::shared_ptr<const ui::StringTable> PreviewSite::stringTable(const std::string& locale) {
  const std::lock_guard lock(stringTablesLock_);
  auto& table = stringTables_[locale];
  if (!table) table = ui::loadStringTable(stringsBundle(), locale);
  return table;
}

// Reads the controls onto a copy of the configured world, so one request never changes the next.
// The first bad control ends the reading with a Refusal. On success fixedNow is set, and the
// record is filled when drawsActivity is true.
std::variant<PreviewSite::Asked, Refusal> PreviewSite::asked(const HttpRequest& request,
                                                             bool drawsActivity) {
  // The world the controls ask for: each control the global option of the same name.
  Asked asked{.world = settings_.world};
  HostWorld& world = asked.world;
  // An empty parameter counts as absent, so the configured value stands.
  const auto given = [&](const char* name) -> std::optional<std::string> {
    auto value = request.parameter(name);
    if (!value || value->empty()) return std::nullopt;
    return value;
  };
  try {
    // The world is moved into the call, so after a throw it must not be used; the handler only
    // returns a refusal.
    world = worldFrom({.locale = given("locale"),
                       .timeZone = given("timeZone"),
                       .device = given("device"),
                       .os = given("os"),
                       .scheme = given("scheme"),
                       .textSize = given("textSize")},
                      std::move(world));
  } catch (const WorldSettingError& error) {
    // Names the control at fault for the message. The search result is dereferenced directly, so
    // each setting worldFrom can report needs a row here.
    constexpr std::pair<WorldSetting, const char*> controls[] = {
        {WorldSetting::locale, "locale"}, {WorldSetting::timeZone, "timeZone"},
        {WorldSetting::device, "device"}, {WorldSetting::os, "os"},
        {WorldSetting::scheme, "scheme"}, {WorldSetting::textSize, "textSize"}};
    const auto* control = std::find_if(std::begin(controls), std::end(controls),
                                       [&](const auto& c) { return c.first == error.setting(); });
    return Refusal{400, std::string(control->second) + ": " + error.what()};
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
    // The whole text must be a number: "90.5" passes, "90s" stops early and is refused. from_chars
    // also accepts "nan", which would slip past both range comparisons without isfinite.
    if (error != std::errc() || end != seconds->data() + seconds->size() ||
        !std::isfinite(elapsed) || elapsed < 0 || elapsed > kClockRange) {
      return Refusal{400, "elapsed: \"" + *seconds + "\" is not a number of seconds from 0 to " +
                              std::to_string(static_cast<int>(kClockRange))};
    }
  }
  // A check-in of 08:00:00 with 5400 elapsed draws at 09:30:00. Without a check-in, elapsed has no
  // effect: the configured instant is kept, or the clock is read once so that the request has a
  // single now.
  if (checkIn) {
    world.fixedNow = checkIn->addingTimeInterval(elapsed);
  } else if (!world.fixedNow) {
    world.fixedNow = foundation::Clock::now();
  }

  if (drawsActivity) {
    if (activity_ == nullptr) return Refusal{404, "the extension offers no Live Activity"};
    // A state file takes precedence over a record made from the check-in, which then only moves
    // the clock.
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
