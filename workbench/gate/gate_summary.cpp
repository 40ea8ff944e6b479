/*
 * Counts a gate run and puts it into words. summarySentence takes its numbers from countsOf alone,
 * and labels for snapshots, groups and orphans all come from labelOf, so a change of wording there
 * shows up in each of them. Group members are indexes into the results of the same run.
 */
#include "workbench/gate/gate_summary.hpp"

#include "workbench/gate/difference_groups.hpp"

namespace host {
namespace {

using Outcome = SnapshotResult::Outcome;

// Recording changes the wording for outcomes that touch a reference file; passed and cannot be
// drawn read the same either way.
std::string labelOf(Outcome outcome, bool recorded) {
  switch (outcome) {
    case Outcome::passed:
      return "passed";
    case Outcome::failed:
      return recorded ? "differed, re-recorded" : "differs";
    case Outcome::missing:
      return recorded ? "no reference, recorded" : "no reference";
    case Outcome::unreadable:
      return recorded ? "reference unreadable, re-recorded" : "reference unreadable";
    case Outcome::undrawable:
      return "cannot be drawn";
    case Outcome::orphan:
      return recorded ? "orphan reference, removed" : "orphan reference";
  }
  return "";
}

}  // namespace

// Snapshots is the sum of passed, differ, missing, unreadable and undrawable. Failing is added
// apart from the outcome, so a snapshot can count as missing without counting as failing.
GateCounts countsOf(const GateRun& run) {
  GateCounts counts;
  for (const SnapshotResult& result : run.results) {
    // Left out of snapshots, so that "8 of 104" speaks of the suite alone.
    if (result.outcome == Outcome::orphan) {
      ++counts.orphans;
      counts.failingOrphans += result.failing;
      continue;
    }
    ++counts.snapshots;
    counts.failing += result.failing;
    switch (result.outcome) {
      case Outcome::passed:
        ++counts.passed;
        break;
      case Outcome::failed:
        ++counts.differ;
        break;
      case Outcome::missing:
        ++counts.missing;
        break;
      case Outcome::unreadable:
        ++counts.unreadable;
        break;
      case Outcome::undrawable:
        ++counts.undrawable;
        break;
      case Outcome::orphan:
        break;
    }
  }
  for (const DifferenceGroup& group : run.groups) counts.failingGroups += group.failing;
  // Taken from the run as they are, not worked out from the results.
  counts.recordedNew = run.recordedNew;
  counts.rerecorded = run.rerecorded;
  counts.removed = run.removed;
  return counts;
}

// Zero takes the plural: "0 snapshots".
std::string counted(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string summarySentence(const GateRun& run) {
  const GateCounts counts = countsOf(run);
  std::string sentence;
  const auto clause = [&](const std::string& text) {
    sentence += (sentence.empty() ? "" : "; ") + text;
  };
  // A first recording has nothing to compare: it says what it wrote, and no "0 of N match".
  const bool firstRecording =
      counts.snapshots > 0 && counts.recordedNew == counts.snapshots && counts.orphans == 0;
  if (!firstRecording && counts.snapshots > 0) {
    const std::string of = " of " + counted(counts.snapshots, "snapshot", "snapshots");
    // With 104 snapshots, 100 passed, none failing and 4 recorded on request, the sentence is "100
    // of 104 snapshots pass; recorded 4 new references". The verb follows the first number, not
    // the total: "1 of 104 snapshots passes".
    if (counts.failing == 0) {
      clause(std::to_string(counts.passed) + of + (counts.passed == 1 ? " passes" : " pass"));
    } else {
      clause(std::to_string(counts.failing) + of + (counts.failing == 1 ? " fails" : " fail") +
             " (" + counted(counts.failingGroups, "group", "groups") + "), " +
             std::to_string(counts.passed) + (counts.passed == 1 ? " passes" : " pass"));
    }
  }
  // Only orphans that fail the run; those removed have their own clause below.
  if (counts.failingOrphans > 0) {
    clause(counted(counts.failingOrphans, "orphan reference", "orphan references"));
  }
  if (counts.rerecorded > 0)
    clause("re-recorded " + counted(counts.rerecorded, "reference", "references"));
  if (counts.removed > 0) {
    clause("removed " + counted(counts.removed, "orphan reference", "orphan references"));
  }
  // "run again" is added only when recording was not asked for.
  if (counts.recordedNew > 0) {
    clause("recorded " + counted(counts.recordedNew, "new reference", "new references") +
           (run.recordAsked ? "" : "; run again"));
  }
  // Reached only with zero snapshots: otherwise either the pass or fail clause or the first
  // recording's clause has been added.
  if (sentence.empty()) sentence = "the suite has no snapshots";
  return sentence;
}

std::string outcomeLabel(const SnapshotResult& result) {
  return labelOf(result.outcome, result.recorded);
}

std::string outcomeLabel(const DifferenceGroup& group) {
  return labelOf(group.outcome, group.recorded);
}

// The empty test comes first, which avoids a dangling "label: ".
std::string labelled(const std::string& label, const std::string& words) {
  if (words.empty()) return label;
  if (words.starts_with(label)) return words;
  return label + ": " + words;
}

// With 12 members and the default limit of 10, the line gives ten names and then " and 2 more".
std::string groupLine(const GateRun& run, const DifferenceGroup& group, std::size_t names) {
  std::string line = labelled(outcomeLabel(group), groupWords(group)) + ", in " +
                     counted(group.members.size(), "snapshot", "snapshots") + ": ";
  for (std::size_t i = 0; i < group.members.size() && i < names; ++i) {
    line += (i == 0 ? "" : ", ") + run.results[group.members[i]].name;
  }
  if (group.members.size() > names) {
    line += " and " + std::to_string(group.members.size() - names) + " more";
  }
  return line;
}

// Gives the first difference only, and ends after the name when there is none.
std::string orphanLine(const SnapshotResult& orphan) {
  return outcomeLabel(orphan) + " " + orphan.name +
         (orphan.differences.empty() ? "" : ": " + orphan.differences.front());
}

}  // namespace host
