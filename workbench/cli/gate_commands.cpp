#include "workbench/cli/gate_commands.hpp"

#include "platform/host/address_space.hpp"
#include "workbench/cli/command_inputs.hpp"
#include "workbench/cli/command_line.hpp"
#include "workbench/cli/message_line.hpp"
#include "workbench/gate/gallery.hpp"
#include "workbench/gate/snapshot_gate.hpp"
#include "workbench/gate/suite.hpp"

namespace host {
namespace {

// The suite of --suite and --scenarios in the run's world.
Suite suiteOf(const Request& request) {
  const std::string& file = request.text("--suite");
  if (!file.empty()) requireReadable("--suite", file, PathKind::file);
  const std::optional<SuiteAxes> axes =
      file.empty() ? std::nullopt
                   : std::optional(fromOption("--suite", [&] { return readSuiteFile(file); }));
  // Finding a sweep's frames lays its presentations out, which loads the fonts.
  if (axes && axes->sweeps) requireAddressSpace(drawingAddressSpace, "draw");
  const std::string& scenarios = request.text("--scenarios");
  if (!scenarios.empty()) requireReadable("--scenarios", scenarios, PathKind::folder);
  return fromOption("--scenarios", [&] {
    return makeSuite(
        request.widgets, request.world,
        scenarios.empty() ? std::nullopt : std::optional<std::filesystem::path>(scenarios), axes);
  });
}

int gate(const Request& request, bool recording) {
  GateOptions options;
  options.references = request.text("--references");
  const std::string recordMode = recording ? std::string() : request.text("--record");
  if (recording) {
    options.record = RecordMode::all;
    options.recordAsked = true;
  } else if (!recordMode.empty()) {
    const auto mode = recordModeNamed(recordMode);
    if (!mode) {
      throw UsageError("--record: unknown mode " + quotedArgument(recordMode) +
                       " (expected never, missing, failed or all)");
    }
    options.record = *mode;
    options.recordAsked = true;
  } else {
    options.record = defaultRecordMode();
  }
  const std::string& report = request.text("--report");
  if (report.empty()) throw UsageError("--report: the folder may not be empty");
  options.report = report;
  if (const std::string& junit = request.text("--junit"); !junit.empty()) options.junit = junit;
  options.precision = request.real("--precision");
  options.perceptualPrecision = request.real("--perceptual-precision");

  const Suite snapshots = suiteOf(request);
  // The Live Activity shows its check-in's time of day, so an unfixed clock moves its pixels.
  if (!request.world.fixedNow) {
    request.err << "toval-widgets: warning: no --now: snapshots are drawn at the system clock's "
                   "instant, and those that show a time differ from references drawn at another\n";
  }
  requireAddressSpace(galleryAddressSpace, "verify the snapshots");
  return runGate(snapshots, options, request.err).status;
}

}  // namespace

int runGallery(const Request& request) {
  const Suite suite = suiteOf(request);
  const std::string& out = request.text("--out");
  refuseNonFolder("--out", out);
  requireAddressSpace(galleryAddressSpace, "draw the gallery");
  request.out << writeGallery(suite, out).string() << "\n";
  return exitSuccess;
}

int runVerify(const Request& request) {
  return gate(request, false);
}

int runRecord(const Request& request) {
  return gate(request, true);
}

}  // namespace host
