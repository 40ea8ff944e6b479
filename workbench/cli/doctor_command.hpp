#pragma once

// The `doctor` command: what the widgets will make of the shared store and of a state record.
//   doctor [--state FILE|-] [--strict] [--json]
// It only reads. Exit 0 when it could look, whatever it found; with --strict, 1 when any finding
// is a warning or an error.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/widgetkit/widget_configuration.hpp"

namespace CLI {
class App;
}

namespace host {

struct DoctorOptions {
  std::string stateFile;
  bool strict = false;
  bool json = false;
};

CLI::App* defineDoctor(CLI::App& app, DoctorOptions& options);

// `readState` reads the record --state names.
int runDoctor(
    const DoctorOptions& options, const std::vector<widgetkit::WidgetDescription>& widgets,
    const std::function<std::string(const widgetkit::ActivityWidgetDescription&)>& readState,
    std::ostream& out);

}  // namespace host
