#pragma once

// The host's `doctor` command: what the widgets will make of their stored inputs (the shared
// store) and of a state record, as the widgets' own readers explain it.
//   doctor [--state FILE|-] [--strict] [--json]
// It only reads. Exit 0 when it could look, whatever it found; with --strict, 1 when any finding
// is a warning or an error.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/widgetkit/finding.hpp"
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

// {"findings": [{"severity", "subject", "code", "message", "stored", "shown"}]}
std::string findingsJson(const std::vector<widgetkit::Finding>& findings);
// One line a finding: "warning  widget_leave: ... [leave-not-a-number]".
std::string findingsText(const std::vector<widgetkit::Finding>& findings);

}  // namespace host
