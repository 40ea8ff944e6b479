/*
 * Declares the options of the two snapshot commands and, after parsing, turns their values into a
 * suite and a GateOptions for runGate, whose status becomes the command's. Both commands bind the
 * same fields, so run reads one set of values whichever was named, and asks the parser only
 * whether `record` was the one.
 */
#include "workbench/cli/snapshot_gate_command.hpp"

#include <iostream>

#include "platform/host/errors.hpp"
#include "workbench/gate/snapshot_gate.hpp"
#include "workbench/gate/suite.hpp"

namespace host {

// The parser keeps references to these fields and writes to them while parsing, so this object
// must stay in place until then. capture_default_str takes a field's value at the moment of the
// call, so the help shows the initial values.
void SnapshotGateCommand::addOptions(CLI::App& command, bool takesRecordMode) {
  command.add_option("--references", references, "The folder of reference snapshots")->required();
  command.add_option("--scenarios", scenarios,
                     "A folder of scenario containers roots, one folder each");
  command.add_option("--suite", suite, "A suite file (JSON) of the axes to sweep");
  // `record` has no such option because run gives it RecordMode::all regardless.
  if (takesRecordMode) {
    command.add_option("--record", recordMode,
                       "never, missing, failed or all (default: never when CI is set, else "
                       "missing)");
  }
  command.add_option("--report", report, "The folder of the HTML report")->capture_default_str();
  command.add_option("--junit", junit, "Write JUnit XML to this file");
  command.add_option("--precision", precision, "The fraction of pixels that must match")
      ->check(CLI::Range(0.0, 1.0))
      ->capture_default_str();
  command
      .add_option("--perceptual-precision", perceptualPrecision,
                  "A pixel matches within CIEDE2000 (1 - Q) * 100")
      ->check(CLI::Range(0.0, 1.0))
      ->capture_default_str();
}

int SnapshotGateCommand::run(const std::vector<widgetkit::WidgetDescription>& widgets,
                             const HostWorld& world) const {
  // The pointer is null when the command was not defined for this run, so it is tested before
  // parsed() is called.
  const bool recording = record != nullptr && record->parsed();
  GateOptions options;
  options.references = references;
  if (recording) {
    options.record = RecordMode::all;
    options.recordAsked = true;
  } else if (!recordMode.empty()) {
    const auto mode = recordModeNamed(recordMode);
    if (!mode) {
      throw UsageError("--record: unknown mode \"" + recordMode +
                       "\" (expected never, missing, failed or all)");
    }
    options.record = *mode;
    options.recordAsked = true;
  } else {
    // recordAsked keeps its initial value here, which lets the gate tell a default mode from a
    // requested one.
    options.record = defaultRecordMode();
  }
  // The field starts non-empty, so this catches an empty value given explicitly.
  if (report.empty()) throw UsageError("--report: the folder may not be empty");
  options.report = report;
  if (!junit.empty()) options.junit = junit;
  options.precision = precision;
  options.perceptualPrecision = perceptualPrecision;

  // Without a suite file there are no axes, and makeSuite is told so by nullopt rather than by an
  // empty set.
  const std::optional<SuiteAxes> axes =
      suite.empty() ? std::nullopt : std::optional(readSuiteFile(suite));
  const Suite snapshots = makeSuite(
      widgets, world,
      scenarios.empty() ? std::nullopt : std::optional<std::filesystem::path>(scenarios), axes);
  // The Live Activity shows its check-in's time of day, so an unfixed clock moves its pixels.
  if (!world.fixedNow) {
    std::cerr << "toval-widgets: warning: no --now: snapshots are drawn at the system clock's "
                 "instant, and those that show a time differ from references drawn at another\n";
  }
  return runGate(snapshots, options, std::cerr).status;
}

}  // namespace host
