// What the page is told when it opens: the choices of each control and their defaults.

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/host/placement.hpp"
#include "workbench/preview/preview_answers.hpp"
#include "workbench/preview/preview_controls.hpp"
#include "workbench/preview/preview_site.hpp"

namespace host {

using nlohmann::ordered_json;
using preview_answers::json;

// Gathers the lists the page builds its controls from, then the values they start at. The names
// sent here come back as request parameters, so they have to stay in step with what asked()
// accepts.
HttpResponse PreviewSite::config() const {
  const HostWorld& world = settings_.world;
  ordered_json devices = ordered_json::array();
  for (const Device& device : supportedDevices()) {
    devices.push_back(
        {{"name", std::string(device.name)}, {"dynamicIsland", device.dynamicIsland.has_value()}});
  }
  ordered_json textSizes = ordered_json::array();
  // Walks the enumeration by number, which relies on its values running without gaps from 0 to
  // accessibility5 as the last.
  for (int size = 0; size <= static_cast<int>(ui::DynamicTypeSize::accessibility5); ++size) {
    textSizes.push_back(std::string(ui::nameOf(static_cast<ui::DynamicTypeSize>(size))));
  }
  ordered_json scenarios = ordered_json::array();
  // Only the names go out; asked() finds the folder again by name.
  for (const auto& [name, root] : settings_.scenarios) scenarios.push_back(name);
  ordered_json surfaces = ordered_json::array();
  // Either kind of surface may be absent: a null home_ or activity_ simply adds nothing to the
  // list.
  if (home_ != nullptr) {
    for (const ui::WidgetFamily family : home_->supportedFamilies) {
      const std::string name(ui::nameOf(family));
      // The title keeps the family's own name, while each family other than systemSmall gets the
      // name "medium".
      surfaces.push_back({{"name", name == "systemSmall" ? "small" : "medium"},
                          {"group", "home"},
                          {"title", name}});
    }
  }
  if (activity_ != nullptr) {
    for (const auto presentation :
         {ActivityPresentation::lockScreen, ActivityPresentation::expanded,
          ActivityPresentation::compactLeading, ActivityPresentation::compactTrailing,
          ActivityPresentation::minimal}) {
      // `island` is false for the lock screen alone, the one presentation that sweeps() also runs
      // without a Dynamic Island.
      surfaces.push_back({{"name", std::string(nameOf(presentation))},
                          {"group", "activity"},
                          {"title", std::string(nameOf(presentation))},
                          {"island", presentation != ActivityPresentation::lockScreen}});
    }
  }
  ordered_json versions = ordered_json::array();
  for (const char* version : {"16.4", "17.0", "18.0"}) {
    // The parse result is dereferenced unchecked, so each literal above must be a valid version.
    // Going through string() gives these the same spelling as the default `os` below.
    versions.push_back(foundation::OperatingSystemVersion::parse(version)->string());
  }
  // The check-in the page starts from: two hours before the clock, on the minute.
  const double start = std::floor((started_.timeIntervalSinceReferenceDate() - 2 * 3600) / 60) * 60;
  // With a start at 10:15:40 UTC, two hours back is 08:15:40, cut to 08:15:00, and elapsed is 7240
  // seconds. Check-in plus elapsed therefore gives the starting instant again, seconds included. A
  // locale or time zone that is not set goes out as an empty string, which asked() reads as not
  // given.
  return json({
      {"surfaces", surfaces},
      {"devices", devices},
      {"textSizes", textSizes},
      {"schemes", {"light", "dark"}},
      {"versions", versions},
      {"locales", {"ar", "ar_SA", "ar_EG", "en_US", "en_GB", "fr_FR", "he_IL", "fa_IR", "ur_PK"}},
      {"timeZones",
       {"Asia/Riyadh", "Asia/Dubai", "Africa/Cairo", "Europe/London", "America/New_York",
        "Asia/Tokyo", "Pacific/Kiritimati", "Pacific/Pago_Pago", "UTC"}},
      {"scenarios", scenarios},
      {"clockRange", kClockRange},
      {"defaults",
       {{"device", std::string(world.device->name)},
        {"os", world.systemVersion.string()},
        {"scheme", world.colorScheme == ui::ColorScheme::dark ? "dark" : "light"},
        {"textSize", std::string(ui::nameOf(world.textSize))},
        {"locale", world.locale ? world.locale->identifier() : ""},
        {"timeZone", world.timeZone ? world.timeZone->identifier() : ""},
        {"checkIn", foundation::Date(start).iso8601String()},
        {"elapsed", started_.timeIntervalSinceReferenceDate() - start}}},
      {"containers", world.containersRoot.string()},
      {"stateFile",
       settings_.stateFile ? ordered_json(settings_.stateFile->string()) : ordered_json(nullptr)},
      {"stateEditable", stateFileEditable()},
  });
}

}  // namespace host
