// The page's checks: each timer's fit through the day, and doctor's findings on the inputs.

#include <nlohmann/json.hpp>

#include "platform/foundation/keyed_record.hpp"
#include "platform/foundation/world_scope.hpp"
#include "platform/host/errors.hpp"
#include "workbench/diagnostics/doctor.hpp"
#include "workbench/preview/preview_answers.hpp"
#include "workbench/preview/preview_controls.hpp"
#include "workbench/preview/preview_site.hpp"
#include "workbench/time/sweep.hpp"

namespace host {

using nlohmann::ordered_json;
using preview_answers::json;
using preview_answers::jsonError;

// Runs the chosen presentations over the whole clock range and answers with the fit of each frame.
// The range ends at kClockRange, the same limit asked() puts on the elapsed control.
HttpResponse PreviewSite::sweeps(const HttpRequest& request) {
  // Passing true makes asked() refuse when there is no activity and fill in the record, so
  // activity_ can be dereferenced below.
  auto parsed = asked(request, true);
  if (const auto* refusal = std::get_if<Refusal>(&parsed)) {
    return jsonError(refusal->status, refusal->message);
  }
  Asked& a = std::get<Asked>(parsed);
  // The lock screen is swept on every device, the other four presentations only on one with a
  // Dynamic Island.
  std::vector<ActivityPresentation> chosen{ActivityPresentation::lockScreen};
  if (a.world.device->dynamicIsland) {
    chosen.insert(chosen.end(),
                  {ActivityPresentation::expanded, ActivityPresentation::compactLeading,
                   ActivityPresentation::compactTrailing, ActivityPresentation::minimal});
  }
  ordered_json answer = ordered_json::array();
  // asked() leaves the string table alone, so it is set here, before the presentations are made
  // from this world.
  a.world.stringTable = stringTable(a.world.effectiveLocale().identifier());
  try {
    const auto presentations = presentationsFor(*activity_, a.record, a.world);
    for (const PresentationSweep& swept :
         sweep(presentations, chosen, SweepRange{0, kClockRange}, a.world)) {
      ordered_json frames = ordered_json::array();
      for (const SweepFrame& frame : swept.frames) {
        frames.push_back(
            {{"elapsed", frame.elapsed}, {"fits", frame.fits}, {"misfit", frame.misfit}});
      }
      answer.push_back(
          {{"presentation", std::string(nameOf(swept.presentation))}, {"frames", frames}});
    }
  } catch (const RequestError& error) {
    return jsonError(422, error.what());
  }
  return json({{"sweeps", answer}});
}

HttpResponse PreviewSite::doctor(const HttpRequest& request) {
  // An activity is required only when a state file is set; without one, the home widgets'
  // diagnostics can still be answered for an extension that has no activity.
  auto parsed = asked(request, settings_.stateFile.has_value());
  if (const auto* refusal = std::get_if<Refusal>(&parsed)) {
    return jsonError(refusal->status, refusal->message);
  }
  Asked& a = std::get<Asked>(parsed);
  std::vector<widgetkit::Finding> findings;
  {
    // The diagnostics take no world argument; the scope puts the request's world in force around
    // them and ends with this block.
    const foundation::WorldScope scope(a.world.threadWorld());
    if (home_ != nullptr && home_->diagnostics) findings = home_->diagnostics();
    if (settings_.stateFile && activity_->stateDiagnostics) {
      // fixedNow holds a value here because asked() sets it on each successful path.
      const auto found = activity_->stateDiagnostics(a.record, *a.world.fixedNow);
      findings.insert(findings.end(), found.begin(), found.end());
    }
  }
  return {.contentType = "application/json", .body = findingsJson(findings)};
}

}  // namespace host
