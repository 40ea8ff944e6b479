// Which snapshots are one change: content edits word by word, geometry and pixels set aside.

#include "workbench/gate/difference_groups.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace host {
namespace {

using Aspect = TreeEdit::Aspect;
using Outcome = SnapshotResult::Outcome;
using Changes = std::vector<std::pair<std::string, std::string>>;

// Words are compared without the spacing and punctuation around them, so "a, b" and "a b" do not
// differ, while the colon inside 08:02 stays part of its word. Neighbouring changed words form one
// pair: in "at 08:02 today" against "at 8 o'clock today", "at" and "today" match and one word
// faces two. An addition has an empty left side, a removal an empty right side.
TEST(WordChanges, AreTheRunsOfWordsThatTurnOneTextIntoTheOther) {
  // The two texts share their first 500 words and their last 99,499. With the common start and end
  // taken off, a single word remains on each side.
  std::string longText, longChanged;
  for (int i = 0; i < 100000; ++i) {
    longText += "w" + std::to_string(i) + " ";
    longChanged += (i == 500 ? std::string("changed") : "w" + std::to_string(i)) + " ";
  }
  struct Case {
    const char* label;
    std::string from, to;
    Changes expected;
  };
  const Case cases[] = {
      {"one word", "12", "13", {{"12", "13"}}},
      {"a word inside a label", "رصيد 12 يومًا", "رصيد 13 يومًا", {{"12", "13"}}},
      {"two apart", "a 1 b 2 c", "a 3 b 4 c", {{"1", "3"}, {"2", "4"}}},
      // A label joins its parts with ", ": the same words as the texts they come from.
      {"a label's parts", "توفال, 12, رصيد الإجازة", "توفال, 13, رصيد الإجازة", {{"12", "13"}}},
      {"a time inside its punctuation",
       "العمل · 08:02، اضغط",
       "العمل · 08:30، اضغط",
       {{"08:02", "08:30"}}},
      {"punctuation alone", "a, b", "a b", {}},
      {"a run for a word", "at 08:02 today", "at 8 o'clock today", {{"08:02", "8 o'clock"}}},
      {"a word added at the end", "a b", "a b c", {{"", "c"}}},
      {"a word removed first", "x a b", "a b", {{"x", ""}}},
      {"from nothing", "", "new label", {{"", "new label"}}},
      {"the same", "a b", "a b", {}},
      {"spacing alone", "a  b ", "a b", {}},
      // Past the table's bound the middle is one change, found without a table of 10^10 cells.
      {"a megabyte of words, one changed", longText, longChanged, {{"w500", "changed"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wordChanges(c.from, c.to), c.expected) << c.label;
  }
}

// Leaves differences empty, since a group of failed snapshots takes its words from the edits. With
// no edits either, the snapshot stands for one where only pixels differ.
SnapshotResult differing(std::string name, std::vector<TreeEdit> edits) {
  SnapshotResult result;
  result.name = std::move(name);
  result.outcome = Outcome::failed;
  result.failing = true;
  result.edits = std::move(edits);
  return result;
}

// A result that does not fail counts as recorded by the run, so the two flags are always opposite
// here.
SnapshotResult other(std::string name, Outcome outcome, std::vector<std::string> differences = {},
                     bool failing = true) {
  SnapshotResult result;
  result.name = std::move(name);
  result.outcome = outcome;
  result.failing = failing;
  result.recorded = !failing;
  result.differences = std::move(differences);
  return result;
}

// Geometry is set aside when something shown has changed too: "small" and "medium" moved by 2 and
// 5 points and are still one group. The label's change comes down to 12 → 13, the same as the
// text's, so it adds no second difference. Where geometry is all that changed, as in "moved", it
// becomes the difference itself.
TEST(GroupDifferences, SnapshotsThatMakeTheSameEditsOfWhatIsShownAreOneGroup) {
  const TreeEdit text{Aspect::text, "12", "13", "Text \"12\" → \"13\""};
  const TreeEdit label{Aspect::label, "رصيد 12", "رصيد 13",
                       "accessibility label \"رصيد 12\" → \"رصيد 13\""};
  const TreeEdit moved{Aspect::geometry, "", "", "frame of Text \"13\" moved 2 pt left"};
  const TreeEdit movedMore{Aspect::geometry, "", "", "frame of Text \"13\" moved 5 pt left"};
  const TreeEdit recoloured{Aspect::colour, "#000000FF", "#FF0000FF",
                            "colour of Text \"13\" #000000FF → #FF0000FF"};
  // The members expected below are positions in this list, so a new entry belongs at the end or
  // the numbers must be shifted. Positions 1 and 8, the passed and the orphan result, are in no
  // group.
  const std::vector<SnapshotResult> results = {
      differing("small", {text, moved}),
      other("passes", Outcome::passed),
      differing("medium", {text, label, movedMore}),  // the label changes alike: the same edit
      differing("recoloured", {text, recoloured}),
      differing("moved", {moved}),
      differing("moved too", {moved}),
      differing("pixels", {}),
      other("new", Outcome::missing),
      other("orphan", Outcome::orphan, {"a reference with no snapshot"}),
      differing("pixels too", {}),
      other("recorded", Outcome::missing, {}, false),
      other("new too", Outcome::missing),
      other("cut", Outcome::unreadable, {"refs/cut.png is not a readable PNG"}),
      other("cut too", Outcome::unreadable, {"refs/cut too.png is not a readable PNG"}),
      other("empty", Outcome::unreadable, {"refs/empty.png is larger than 16 MiB"}),
  };
  const std::vector<DifferenceGroup> groups = groupDifferences(results);
  struct Expected {
    Outcome outcome;
    bool failing;
    std::vector<std::size_t> members;
    std::vector<std::string> differences;
  };
  // Failing groups stand in the order of their first member. The two cut files differ only by the
  // name in their message and are one group that quotes the first; "empty" fails for another
  // reason and stays apart.
  const std::vector<Expected> expected = {
      {Outcome::failed, true, {0, 2}, {text.words}},
      {Outcome::failed, true, {3}, {text.words, recoloured.words}},
      {Outcome::failed, true, {4, 5}, {moved.words}},
      {Outcome::failed, true, {6, 9}, {"only pixels differ: the laid-out trees are the same"}},
      {Outcome::missing, true, {7, 11}, {}},
      {Outcome::unreadable, true, {12, 13}, {"refs/cut.png is not a readable PNG"}},
      {Outcome::unreadable, true, {14}, {"refs/empty.png is larger than 16 MiB"}},
      // Recorded by the run, so it does not fail: after every group that does.
      {Outcome::missing, false, {10}, {}},
  };
  // The loop indexes both lists with the same number, so a difference in size has to stop the test
  // first.
  ASSERT_EQ(groups.size(), expected.size());
  for (std::size_t g = 0; g < groups.size(); ++g) {
    SCOPED_TRACE("group " + std::to_string(g));
    EXPECT_EQ(groups[g].outcome, expected[g].outcome);
    EXPECT_EQ(groups[g].failing, expected[g].failing);
    EXPECT_EQ(groups[g].members, expected[g].members);
    EXPECT_EQ(groups[g].differences, expected[g].differences);
  }
}

// Three differences are written out unless the caller gives another limit. Of five, 5 - 3 = 2 are
// only counted; with a limit of five nothing is left over, so the closing count is dropped.
TEST(GroupDifferences, WordsSayTheFirstDifferencesAndHowManyMore) {
  DifferenceGroup group;
  group.differences = {"a", "b", "c", "d", "e"};
  EXPECT_EQ(groupWords(group), "a; b; c; and 2 more");
  EXPECT_EQ(groupWords(group, 5), "a; b; c; d; e");
  group.differences = {"a"};
  EXPECT_EQ(groupWords(group), "a");
  group.differences = {};
  EXPECT_EQ(groupWords(group), "");
}

}  // namespace
}  // namespace host
