#pragma once

// The snapshot gate: every snapshot of a suite drawn and compared with its reference (the PNG and
// the inspect document of the same snapshot, in a references folder), with a report, JUnit XML,
// and references recorded by mode.

#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "workbench/diagnostics/surface_findings.hpp"
#include "workbench/gate/image_comparison.hpp"
#include "workbench/gate/suite.hpp"
#include "workbench/gate/tree_difference.hpp"

namespace host {

// never: nothing is written. missing: only snapshots without a reference. failed: those and the
// ones that differ or do not read. all: the folder becomes exactly the suite.
enum class RecordMode { never, missing, failed, all };
std::optional<RecordMode> recordModeNamed(std::string_view name);
std::string_view nameOf(RecordMode mode);
// never when the environment's CI is set and not empty, else missing.
RecordMode defaultRecordMode();

struct GateOptions {
  std::filesystem::path references;
  RecordMode record = RecordMode::missing;
  bool recordAsked = false;  // given by --record or TOVAL_RECORD, or the `record` command
  std::filesystem::path report = "verify-report";
  std::optional<std::filesystem::path> junit;
  std::optional<std::filesystem::path> json;  // the run as JSON (gate_json.hpp)
  // Only these snapshots may be recorded, and no orphan is removed; every name is the suite's.
  std::optional<std::set<std::string>> only;
  double precision = 1;            // the fraction of pixels that must match
  double perceptualPrecision = 1;  // a pixel matches within ΔE00 (1 - this) * 100
};

struct SnapshotResult {
  // failed: it differs from its reference; undrawable: it cannot be drawn, so it was not compared.
  enum class Outcome { passed, failed, missing, unreadable, undrawable, orphan };
  std::string name;
  std::string kind;  // "home" or "activity"
  Outcome outcome = Outcome::passed;
  bool recorded = false;  // its reference was written (or, for an orphan, removed) by this run
  bool failing = false;   // it makes the run fail
  // What differs, in words, the renderer first; for a pass with a tolerance, what was tolerated.
  std::vector<std::string> differences;
  std::vector<TreeEdit> edits;  // the trees' differences, of a snapshot that differs
  // Report images written beside the report's index.html, by role; empty when there are none.
  std::string referenceImage, actualImage, diffImage;
  // The changed pixels' box, cropped (a few pixels around it) for the report's zoom.
  std::optional<PixelBox> changedBounds;
  std::string zoomReference, zoomActual, zoomDiff;
  PixelBox zoomBox;
  int imageWidth = 0;  // pixels of the actual image, for the report's layout
  int imageHeight = 0;
  int referenceWidth = 0, referenceHeight = 0;  // of the reference, when it was read
  std::vector<SurfaceFinding> findings;         // of the drawn snapshot
  std::optional<std::size_t> group;             // its DifferenceGroup in the run
};

// Snapshots that did not pass and make the same edits of what is shown, said once
// (difference_groups.hpp): "Text "12" → "13", in 8 snapshots".
struct DifferenceGroup {
  SnapshotResult::Outcome outcome = SnapshotResult::Outcome::failed;
  bool failing = false;
  bool recorded = false;
  std::vector<std::string> differences;  // what its snapshots share, in words
  std::vector<std::size_t> members;      // indices of GateRun::results, in the run's order
};

struct GateRun {
  std::vector<SnapshotResult> results;  // the suite's order, then orphans by name
  std::vector<DifferenceGroup> groups;  // failing ones first, each in the order of its first member
  std::vector<std::string> rendererDifferences;
  std::size_t recordedNew = 0;  // references written for snapshots that had none
  std::size_t rerecorded = 0;
  std::size_t removed = 0;
  bool recordAsked = false;  // as GateOptions had it
  int status = 0;            // the process's exit status
};

// Draws, compares, records by mode, writes the report and the JUnit file, and reports progress
// and a summary on `progress`. Throws RequestError when the references folder cannot be used
// (missing without a recording mode asked for, not a folder, unreadable); nothing is written then.
GateRun runGate(const Suite& suite, const GateOptions& options, std::ostream& progress);

}  // namespace host
