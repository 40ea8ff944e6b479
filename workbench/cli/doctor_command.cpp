#include "workbench/cli/doctor_command.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>

#include "platform/foundation/clock.hpp"
#include "platform/host/errors.hpp"
#include "workbench/cli/command_line.hpp"
#include "workbench/diagnostics/doctor.hpp"

namespace host {

using widgetkit::Finding;

CLI::App* defineDoctor(CLI::App& app, DoctorOptions& options) {
  CLI::App* command = app.add_subcommand(
      "doctor", "What the widgets will make of the shared store and of a state record");
  command
      ->add_option("--state", options.stateFile,
                   "A Live Activity state record (JSON) file, or - for standard input")
      ->check([](const std::string& value) {
        return value.empty() ? std::string("an empty value") : std::string();
      });
  command->add_flag("--strict", options.strict, "Exit 1 when any finding is a warning or an error");
  command->add_flag("--json", options.json, "Print the findings as JSON");
  return command;
}

int runDoctor(
    const DoctorOptions& options, const std::vector<widgetkit::WidgetDescription>& widgets,
    const std::function<std::string(const widgetkit::ActivityWidgetDescription&)>& readState,
    std::ostream& out) {
  std::vector<Finding> findings;
  for (const auto& widget : widgets) {
    if (const auto* configured = std::get_if<widgetkit::StaticWidgetDescription>(&widget)) {
      if (!configured->diagnostics) continue;
      std::vector<Finding> found = configured->diagnostics();
      findings.insert(findings.end(), found.begin(), found.end());
    }
  }
  if (!options.stateFile.empty()) {
    const widgetkit::ActivityWidgetDescription* activity = nullptr;
    for (const auto& widget : widgets) {
      const auto* candidate = std::get_if<widgetkit::ActivityWidgetDescription>(&widget);
      if (candidate != nullptr && candidate->stateDiagnostics) activity = candidate;
    }
    if (activity == nullptr) throw RequestError("--state: the extension has no Live Activity");
    const std::string record = readState(*activity);
    std::vector<Finding> found = activity->stateDiagnostics(record, foundation::Clock::now());
    findings.insert(findings.end(), found.begin(), found.end());
  }

  out << (options.json ? findingsJson(findings) : findingsText(findings));
  const bool serious = std::any_of(findings.begin(), findings.end(), [](const Finding& finding) {
    return finding.severity != Finding::Severity::info;
  });
  return options.strict && serious ? exitRequestFailed : exitSuccess;
}

}  // namespace host
