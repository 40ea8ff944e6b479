#pragma once

// A day of the home widget as the phone's widget host lives it: a timeline at the start, a new one
// whenever the last one's policy says or the app asks, and the app's writes to its store between.

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/foundation/date.hpp"
#include "platform/host/host_world.hpp"
#include "platform/host/surface.hpp"
#include "platform/widgetkit/widget_configuration.hpp"
#include "workbench/time/simulation_events.hpp"

namespace host {

struct SimulationRequest {
  ui::WidgetFamily family = ui::WidgetFamily::systemSmall;
  foundation::Date from{0};
  foundation::Date to{0};
  std::vector<StoreEvent> events;
  std::string suite;  // the store the events write to; empty when none writes
};

struct Reload {
  enum class Reason { start, policy, event };
  foundation::Date at{0};
  Reason reason = Reason::start;
  widgetkit::ErasedEntry entry;  // the entry in force at `at`
  Surface surface;               // the widget showing it
};

// A window in which the widget shows an entry other than a reload at that moment would.
struct StaleWindow {
  foundation::Date from{0};
  foundation::Date to{0};
  widgetkit::ErasedEntry shown;
  widgetkit::ErasedEntry stored;
};

struct Simulation {
  std::vector<Reload> reloads;
  std::vector<StaleWindow> stale;
  double staleSeconds = 0;
};

// The host comes back no sooner than this after a reload, whatever a policy asks: the phone's
// host rations reloads too, and a provider asking for the past would otherwise never let go.
inline constexpr double minimumReloadInterval = 300;

// Runs the day in `world`, whose containers root is written to: give it a private copy. Each
// instant runs in a world scope of its own on the calling thread.
Simulation simulate(const widgetkit::StaticWidgetDescription& widget,
                    const SimulationRequest& request, const HostWorld& world);

// Writes simulation.json, a PNG per reload, filmstrip.png and index.html into `out`.
void writeSimulation(const Simulation& simulation, const SimulationRequest& request,
                     const std::filesystem::path& out, std::ostream& progress);

}  // namespace host
