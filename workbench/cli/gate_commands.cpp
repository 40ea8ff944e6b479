#include "workbench/cli/gate_commands.hpp"

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <variant>

#include "platform/host/address_space.hpp"
#include "workbench/cli/command_inputs.hpp"
#include "workbench/cli/command_line.hpp"
#include "workbench/gate/ci_conventions.hpp"
#include "workbench/gate/gallery.hpp"
#include "workbench/gate/reference_file.hpp"
#include "workbench/gate/snapshot_gate.hpp"
#include "workbench/gate/suite.hpp"

namespace host {
namespace {

namespace fs = std::filesystem;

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

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

RecordMode recordModeFrom(std::string_view source, const std::string& name) {
  const auto mode = recordModeNamed(name);
  if (!mode) {
    throw UsageError(std::string(source) + ": unknown mode \"" + name +
                     "\" (expected never, missing, failed or all)");
  }
  return *mode;
}

// The mode --record names, else the one $TOVAL_RECORD names, else never on CI and missing
// elsewhere. A TOVAL_RECORD that names no mode is refused even where the flag wins, so that a
// misspelling is seen at once rather than on the first run without the flag.
void chooseRecordMode(const Request& request, bool recording, GateOptions& options) {
  const std::string fromEnvironment = environment("TOVAL_RECORD");
  const std::optional<RecordMode> environmentMode =
      fromEnvironment.empty() ? std::nullopt
                              : std::optional(recordModeFrom("TOVAL_RECORD", fromEnvironment));
  const std::string flag = recording ? std::string() : request.text("--record");
  options.recordAsked = true;
  if (recording) {
    options.record = RecordMode::all;
  } else if (!flag.empty()) {
    options.record = recordModeFrom("--record", flag);
  } else if (environmentMode) {
    options.record = *environmentMode;
  } else {
    options.record = defaultRecordMode();
    options.recordAsked = false;
  }
}

// A path the run writes, refused before anything is drawn or recorded: one that is in place of
// what it must be (a folder for the report, a file otherwise), or under something that is not a
// folder.
void refuseUnwritable(std::string_view option, const fs::path& path, bool folder) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (fs::exists(status)) {
    if (folder && !fs::is_directory(status)) {
      throw UsageError(std::string(option) + ": " + path.string() + " is not a folder");
    }
    if (!folder && fs::is_directory(status)) {
      throw UsageError(std::string(option) + ": " + path.string() + " is a folder");
    }
    return;
  }
  for (fs::path above = path.parent_path(); !above.empty(); above = above.parent_path()) {
    const fs::file_status holder = fs::status(above, error);
    if (!fs::exists(holder)) {
      if (above == above.parent_path()) break;
      continue;
    }
    if (!fs::is_directory(holder)) {
      throw UsageError(std::string(option) + ": " + above.string() + " is not a folder, so " +
                       path.string() + " cannot be written");
    }
    break;
  }
}

// The snapshots --only names: each value a file of names, one a line (blank lines and lines
// that begin with # aside), or else a name. Every one must be the suite's.
std::set<std::string> onlyNames(const std::vector<std::string>& values, const Suite& suite) {
  std::set<std::string> names;
  for (const std::string& value : values) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(value, error))) {
      names.insert(value);
      continue;
    }
    const auto read = readReferenceFile(value);
    if (const auto* problem = std::get_if<ReferenceFileProblem>(&read)) {
      throw UsageError("--only: " + value + " " + problem->why);
    }
    std::istringstream lines(std::get<std::string>(read));
    std::size_t named = 0;
    for (std::string line; std::getline(lines, line);) {
      const std::size_t start = line.find_first_not_of(" \t\r");
      if (start == std::string::npos || line[start] == '#') continue;
      const std::size_t end = line.find_last_not_of(" \t\r");
      names.insert(line.substr(start, end - start + 1));
      ++named;
    }
    if (named == 0) throw UsageError("--only: " + value + " names no snapshot");
  }
  std::set<std::string> suiteNames;
  for (const Snapshot& snapshot : suite.snapshots) suiteNames.insert(snapshot.name);
  std::vector<std::string> unknown;
  for (const std::string& name : names) {
    if (!suiteNames.contains(name)) unknown.push_back(name);
  }
  if (!unknown.empty()) {
    throw UsageError("--only: the suite has no snapshot named \"" + unknown.front() + "\"" +
                     (unknown.size() > 1
                          ? " (nor " + std::to_string(unknown.size() - 1) + " more of those named)"
                          : "") +
                     "; nothing is recorded");
  }
  return names;
}

int gate(const Request& request, bool recording) {
  GateOptions options;
  options.references = request.text("--references");
  chooseRecordMode(request, recording, options);
  const std::string& report = request.text("--report");
  if (report.empty()) throw UsageError("--report: the folder may not be empty");
  options.report = report;
  refuseUnwritable("--report", options.report, true);
  if (const std::string& junit = request.text("--junit"); !junit.empty()) options.junit = junit;
  if (const std::string& json = request.text("--json"); !json.empty()) options.json = json;
  for (const auto& [option, path] :
       {std::pair{"--junit", &options.junit}, std::pair{"--json", &options.json}}) {
    if (*path) refuseUnwritable(option, **path, false);
  }
  options.precision = request.real("--precision");
  options.perceptualPrecision = request.real("--perceptual-precision");

  const Suite snapshots = suiteOf(request);
  if (recording && !request.texts("--only").empty()) {
    options.only = onlyNames(request.texts("--only"), snapshots);
  }
  // The Live Activity shows its check-in's time of day, so an unfixed clock moves its pixels.
  if (!request.world.fixedNow) {
    request.err << "toval-widgets: warning: no --now: snapshots are drawn at the system clock's "
                   "instant, and those that show a time differ from references drawn at another\n";
  }
  requireAddressSpace(galleryAddressSpace, "verify the snapshots");
  const GateRun run = runGate(snapshots, options, request.err);
  // GitHub's runner reads workflow commands from the step's output.
  if (environment("GITHUB_ACTIONS") == "true") {
    request.out << githubAnnotations(run);
    if (const std::string summary = environment("GITHUB_STEP_SUMMARY"); !summary.empty()) {
      if (const std::string problem =
              appendStepSummary(summary, stepSummary(run, options.report / "index.html"));
          !problem.empty()) {
        request.err << "toval-widgets: warning: GITHUB_STEP_SUMMARY: " << problem << "\n";
      }
    }
  }
  return run.status;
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
