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

// The longest range a simulation covers: a month of reloads every five minutes is 8,928 images
// (ten years wrote 10,000 files and grew past 1.2 GB before they were bounded).
inline constexpr int longestSimulationDays = 31;

// The suites the widget's provider opens for a timeline at `at`, in the order it opens them.
std::vector<std::string> suitesRead(const widgetkit::StaticWidgetDescription& widget,
                                    ui::WidgetFamily family, foundation::Date at,
                                    const HostWorld& world);

// Runs the day in `world`, whose containers root is written to: give it a private copy. Each
// instant runs in a world scope of its own on the calling thread. Throws InputError for a range
// that ends before it starts or is longer than longestSimulationDays.
Simulation simulate(const widgetkit::StaticWidgetDescription& widget,
                    const SimulationRequest& request, const HostWorld& world);

// Writes simulation.json, a PNG per reload, the filmstrip (filmstrip.png, then filmstrip-2.png
// and on for a day too long for a page) and index.html into `out`, all at once when every one
// is written (staged_output.hpp), replacing what an earlier simulation wrote there.
void writeSimulation(const Simulation& simulation, const SimulationRequest& request,
                     const std::filesystem::path& out, std::ostream& progress);

}  // namespace host
