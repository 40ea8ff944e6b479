#pragma once

// The `simulate` command: a day of the home widget.
//   simulate --family small|medium --from ISO-8601 --to ISO-8601 [--events FILE] [--suite NAME]
//            --out DIR
// The events write to a private copy of the containers root; the store the day starts from is
// never changed.

#include <ostream>
#include <string>

#include "platform/host/host_world.hpp"
#include "platform/widgetkit/widget_configuration.hpp"

namespace CLI {
class App;
}

namespace host {

struct SimulateOptions {
  std::string family;
  std::string from;
  std::string to;
  std::string events;
  std::string suite;
  std::string out;
};

CLI::App* defineSimulateCommand(CLI::App& app, SimulateOptions& options);

int runSimulate(const SimulateOptions& options, const widgetkit::StaticWidgetDescription& widget,
                const HostWorld& world, std::ostream& err);

}  // namespace host
