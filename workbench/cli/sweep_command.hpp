#pragma once

// The `sweep` command: a Live Activity presentation through its timer's range.
//   sweep (--state FILE|- | --check-in ISO-8601) --presentation P|all [--from DURATION]
//         [--to DURATION] --out DIR
// Exit status 1 when a frame does not fit, naming the first misfit.

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/host/host_world.hpp"
#include "platform/widgetkit/widget_configuration.hpp"

namespace CLI {
class App;
}

namespace host {

struct SweepOptions {
  std::string stateFile;
  std::string checkIn;
  std::string presentation;
  std::string from;
  std::string to;
  std::string out;
};

CLI::App* defineSweepCommand(CLI::App& app, SweepOptions& options);

// Checks the options that need no state record; throws UsageError.
void checkSweepOptions(const SweepOptions& options, const HostWorld& world);

int runSweep(const SweepOptions& options, const widgetkit::ActivityPresentations& presentations,
             const HostWorld& world, std::ostream& err);

// "90", "90s", "45m", "1h30m", "21h", "-5m", "2.5h": seconds; nullopt for anything else.
std::optional<double> parseDuration(std::string_view text);

}  // namespace host
