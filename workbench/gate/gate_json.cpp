/*
 * Turns a finished gate run into one JSON document. Orphans leave the snapshot list for one of
 * their own, so positions in "snapshots" can differ from those in run.results; groups therefore
 * give their members by name. A snapshot's "group" can stay an index because the groups are
 * written whole and in order. ordered_json keeps the keys in the order written here.
 */
#include "workbench/gate/gate_json.hpp"

#include <nlohmann/json.hpp>

#include "workbench/gate/gate_summary.hpp"
#include "workbench/output/schema_version.hpp"

namespace host {
namespace {

using nlohmann::ordered_json;
using Outcome = SnapshotResult::Outcome;

// These words are part of the format that scripts read, so rewording one changes the format. The
// last return is for a value outside the enum.
const char* statusOf(Outcome outcome) {
  switch (outcome) {
    case Outcome::passed:
      return "passed";
    case Outcome::failed:
      return "differs";
    case Outcome::missing:
      return "missing";
    case Outcome::unreadable:
      return "unreadable";
    case Outcome::undrawable:
      return "undrawable";
    case Outcome::orphan:
      return "orphan";
  }
  return "";
}

// Starts from an explicit array so that no lines print as [], where a default value would print as
// null.
ordered_json words(const std::vector<std::string>& lines) {
  ordered_json list = ordered_json::array();
  for (const std::string& line : lines) list.push_back(line);
  return list;
}

// The one place this document becomes text.
std::string printed(const ordered_json& document) {
  // Indents by two spaces and leaves non-ASCII text as it is. With replace, a byte that is not
  // valid UTF-8 becomes U+FFFD; the default handler would throw and lose the whole document.
  return document.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace

std::string gateJson(const GateRun& run) {
  const GateCounts counts = countsOf(run);
  ordered_json groups = ordered_json::array();
  for (const DifferenceGroup& group : run.groups) {
    ordered_json names = ordered_json::array();
    // Members are positions in this run's results, so groups and results must come from the same
    // run.
    for (const std::size_t member : group.members) names.push_back(run.results[member].name);
    groups.push_back({{"status", statusOf(group.outcome)},
                      {"failing", group.failing},
                      {"recorded", group.recorded},
                      {"differences", words(group.differences)},
                      {"snapshots", names}});
  }
  ordered_json snapshots = ordered_json::array();
  ordered_json orphans = ordered_json::array();
  for (const SnapshotResult& result : run.results) {
    if (result.outcome == Outcome::orphan) {
      // For an orphan, the recorded flag means that its reference was removed.
      orphans.push_back({{"name", result.name}, {"removed", result.recorded}});
      continue;
    }
    ordered_json findings = ordered_json::array();
    for (const SurfaceFinding& finding : result.findings) {
      findings.push_back({{"severity", widgetkit::nameOf(finding.severity)},
                          {"code", finding.code},
                          {"message", finding.message}});
    }
    const auto& box = result.changedBounds;
    // Missing bounds or a missing group become null, so each entry has the same keys. The test is
    // whether a group is present, not its value: group 0 is written as 0.
    snapshots.push_back({{"name", result.name},
                         {"kind", result.kind},
                         {"status", statusOf(result.outcome)},
                         {"failing", result.failing},
                         {"recorded", result.recorded},
                         {"group", result.group ? ordered_json(*result.group) : ordered_json()},
                         {"differences", words(result.differences)},
                         {"changedBounds", box ? ordered_json{{"x", box->x},
                                                              {"y", box->y},
                                                              {"width", box->width},
                                                              {"height", box->height}}
                                               : ordered_json()},
                         {"findings", findings}});
  }
  // The sentence and the numbers both come from countsOf on the same run, so they agree.
  // "snapshots" in the counts leaves orphans out.
  const ordered_json document = {
      {"schemaVersion", kSchemaVersion},
      {"summary", summarySentence(run)},
      {"counts",
       {{"snapshots", counts.snapshots},
        {"passed", counts.passed},
        {"failing", counts.failing},
        {"failingGroups", counts.failingGroups},
        {"differ", counts.differ},
        {"missing", counts.missing},
        {"unreadable", counts.unreadable},
        {"undrawable", counts.undrawable},
        {"orphans", counts.orphans},
        {"recordedNew", counts.recordedNew},
        {"rerecorded", counts.rerecorded},
        {"removed", counts.removed}}},
      {"rendererDifferences", words(run.rendererDifferences)},
      {"groups", groups},
      {"snapshots", snapshots},
      {"orphans", orphans},
  };
  return printed(document);
}

}  // namespace host
