/*
 * Gathers findings from the widgets' own diagnostics and, when --state is given, from the Live
 * Activity's look at that record, then prints them as one list. Widget findings come first, in the
 * order of the request's widgets, and the record's come last. The list is printed before the exit
 * status is chosen, so --strict changes the status and never the output.
 */
#include "workbench/cli/doctor_command.hpp"

#include <algorithm>

#include "platform/foundation/clock.hpp"
#include "platform/host/bundle_widgets.hpp"
#include "platform/host/errors.hpp"
#include "workbench/cli/command_inputs.hpp"
#include "workbench/cli/command_line.hpp"
#include "workbench/diagnostics/doctor.hpp"

namespace host {

using widgetkit::Finding;

int runDoctor(const Request& request) {
  std::vector<Finding> findings;
  for (const auto& widget : request.widgets) {
    if (const auto* configured = std::get_if<widgetkit::StaticWidgetDescription>(&widget)) {
      if (!configured->diagnostics) continue;
      std::vector<Finding> found = configured->diagnostics();
      findings.insert(findings.end(), found.begin(), found.end());
    }
  }
  if (!request.text("--state").empty()) {
    const auto* activity = firstWidget<widgetkit::ActivityWidgetDescription>(request.widgets);
    // Tested before the record is loaded. Throwing here also drops the widgets' findings, as
    // nothing has been printed yet.
    if (activity == nullptr || !activity->stateDiagnostics) {
      throw RequestError("--state: the extension has no Live Activity");
    }
    const std::string record = stateFileOption(request);
    std::vector<Finding> found = activity->stateDiagnostics(record, foundation::Clock::now());
    findings.insert(findings.end(), found.begin(), found.end());
  }

  request.out << (request.flag("--json") ? findingsJson(findings) : findingsText(findings));
  const bool serious = std::any_of(findings.begin(), findings.end(), [](const Finding& finding) {
    return finding.severity != Finding::Severity::info;
  });
  return request.flag("--strict") && serious ? exitRequestFailed : exitSuccess;
}

}  // namespace host
