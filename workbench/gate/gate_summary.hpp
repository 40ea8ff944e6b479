#pragma once

// What a gate run comes to, in the same words wherever it is said: the log, the report, CI's step
// summary and annotations, JUnit.

#include <cstddef>
#include <string>
#include <string_view>

#include "workbench/gate/snapshot_gate.hpp"

namespace host {

struct GateCounts {
  std::size_t snapshots = 0;  // of the suite
  std::size_t passed = 0;
  std::size_t failing = 0;        // snapshots that make the run fail
  std::size_t failingGroups = 0;  // the groups they make
  // Of the snapshots that did not pass, whether or not they were recorded.
  std::size_t differ = 0, missing = 0, unreadable = 0, undrawable = 0;
  std::size_t orphans = 0;         // references no snapshot names
  std::size_t failingOrphans = 0;  // of them, those left in place
  std::size_t recordedNew = 0, rerecorded = 0, removed = 0;
};

GateCounts countsOf(const GateRun& run);

// "1 snapshot", "2 snapshots".
std::string counted(std::size_t count, std::string_view one, std::string_view many);

// "8 of 104 snapshots fail (1 group), 96 pass; 1 orphan reference", or for a first recording only
// what it recorded: "recorded 104 new references".
std::string summarySentence(const GateRun& run);

// What happened to a snapshot: "differs", "no reference, recorded", "cannot be drawn", ...
std::string outcomeLabel(const SnapshotResult& result);
std::string outcomeLabel(const DifferenceGroup& group);

// `label: words`, or the label alone when there are no words, or the words alone when they
// already begin with it (never "no reference: no reference").
std::string labelled(const std::string& label, const std::string& words);

// One line of a group: "differs: Text "12" → "13", in 8 snapshots: a, b, ... and 3 more", naming
// at most `names` snapshots.
std::string groupLine(const GateRun& run, const DifferenceGroup& group, std::size_t names = 10);

// One line of an orphan reference, as the log says it.
std::string orphanLine(const SnapshotResult& orphan);

}  // namespace host
