// The counts of a run in one sentence, read alike in the log, the report and CI's summary.

#include "workbench/gate/gate_summary.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "workbench/gate/difference_groups.hpp"

namespace host {
namespace {

using Outcome = SnapshotResult::Outcome;

// Failing and recorded are separate flags because a reference written without being asked for is
// both: the file now exists, yet the run still fails.
struct Made {
  Outcome outcome;
  bool failing;
  bool recorded;
};

// Builds a run by hand, with nothing drawn. The counters follow from each recorded result: missing
// adds to recordedNew, failed or unreadable to rerecorded, orphan to removed.
GateRun runOf(const std::vector<Made>& results, bool recordAsked = false) {
  GateRun run;
  run.recordAsked = recordAsked;
  for (std::size_t i = 0; i < results.size(); ++i) {
    SnapshotResult result;
    // The names s0, s1 and so on follow the position, which is how the group lines below can be
    // spelled out.
    result.name = "s" + std::to_string(i);
    result.outcome = results[i].outcome;
    result.failing = results[i].failing;
    result.recorded = results[i].recorded;
    if (result.recorded && result.outcome == Outcome::missing) ++run.recordedNew;
    if (result.recorded &&
        (result.outcome == Outcome::failed || result.outcome == Outcome::unreadable)) {
      ++run.rerecorded;
    }
    if (result.recorded && result.outcome == Outcome::orphan) ++run.removed;
    run.results.push_back(result);
  }
  // Grouping reads the finished results, so it comes after the loop. It is the real grouping, so
  // the group counts in the sentences are its own.
  run.groups = groupDifferences(run.results);
  return run;
}

TEST(SummarySentence, SaysTheCountsWithTheirPluralsAndAFirstRecordingOnlyWhatItWrote) {
  const Made pass{Outcome::passed, false, false};
  const Made differs{Outcome::failed, true, false};
  const Made missing{Outcome::missing, true, false};
  const Made recordedNew{Outcome::missing, false, true};
  const Made recordedUnasked{Outcome::missing, true, true};
  const Made rerecorded{Outcome::failed, false, true};
  const Made orphan{Outcome::orphan, true, false};
  const Made removed{Outcome::orphan, false, true};
  struct Case {
    std::vector<Made> results;
    bool recordAsked;
    std::string sentence;
  };
  // Orphans stay out of the total: one differing, one passing and two orphans read as 1 of 2, with
  // the orphans after the semicolon. A re-recorded snapshot counts in the total but not among the
  // passes.
  const Case cases[] = {
      {{pass, pass}, false, "2 of 2 snapshots pass"},
      {{pass}, false, "1 of 1 snapshot passes"},
      {{differs, pass, pass}, false, "1 of 3 snapshots fails (1 group), 2 pass"},
      {{differs, missing, pass}, false, "2 of 3 snapshots fail (2 groups), 1 passes"},
      {{differs, pass, orphan, orphan},
       false,
       "1 of 2 snapshots fails (1 group), 1 passes; 2 orphan references"},
      {{recordedNew, recordedNew}, true, "recorded 2 new references"},
      {{recordedUnasked}, false, "recorded 1 new reference; run again"},
      {{pass, recordedUnasked},
       false,
       "1 of 2 snapshots fails (1 group), 1 passes; recorded 1 new reference; run again"},
      {{pass, rerecorded, removed},
       true,
       "1 of 2 snapshots passes; re-recorded 1 reference; removed 1 orphan reference"},
      {{}, false, "the suite has no snapshots"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(summarySentence(runOf(c.results, c.recordAsked)), c.sentence);
  }
}

TEST(GroupLine, SaysTheWordsOnceAndNamesItsSnapshotsUpToTheirMost) {
  GateRun run = runOf({{Outcome::missing, true, false},
                       {Outcome::missing, true, false},
                       {Outcome::missing, true, false}});
  ASSERT_EQ(run.groups.size(), 1u);
  EXPECT_EQ(groupLine(run, run.groups[0]), "no reference, in 3 snapshots: s0, s1, s2");
  // With a most of 2, three members give two names and 3 - 2 = 1 more.
  EXPECT_EQ(groupLine(run, run.groups[0], 2), "no reference, in 3 snapshots: s0, s1 and 1 more");

  // This group is made by hand and is not in the run. Its member 0 is an index into the run's
  // results and supplies the name s0, while the words come from the group's own differences.
  DifferenceGroup drawn;
  drawn.outcome = Outcome::undrawable;
  drawn.differences = {"cannot be drawn: the state record does not decode"};
  drawn.members = {0};
  EXPECT_EQ(groupLine(run, drawn),
            "cannot be drawn: the state record does not decode, in 1 snapshot: s0");
}

}  // namespace
}  // namespace host
