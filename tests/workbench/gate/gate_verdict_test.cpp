// What a gate run tells, through the built executable: one change said once wherever it is said
// (the log, the report, JUnit, the JSON summary, CI's annotations and step summary), the counts
// read alike everywhere, approval by name with record --only, the mode from TOVAL_RECORD, and
// every output path checked before anything is drawn or recorded.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "tests/workbench/gate/gate_fixture.hpp"

namespace {

using namespace gate_testing;
using nlohmann::json;

// A closing newline adds no empty line at the end, so back() is the last line that was written. An
// empty text gives no lines at all.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Keeps the order of the text, so the tests can also check which group is told first.
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& start) {
  std::vector<std::string> found;
  for (const std::string& line : linesOf(text)) {
    if (line.starts_with(start)) found.push_back(line);
  }
  return found;
}

using GateVerdictTest = SnapshotGateTest;

// The suite has 3 x 2 widget snapshots and 5 presentations, 11 in all. The two changes touch two
// families each, so 4 fail in 2 groups and 7 pass, and each output is held to those same numbers.
TEST_F(GateVerdictTest, AChangeSeenInSeveralSnapshotsIsOneGroupSaidOnceEverywhere) {
  twoChanges();
  const fs::path junit = scratch_ / "junit.xml", summary = scratch_ / "run.json";
  // The mode is given outright because the fixture clears CI, and a changed reference must be
  // reported here and not written.
  const Outcome result =
      gate("verify", {"--record", "never", "--junit", junit.string(), "--json", summary.string()});
  EXPECT_EQ(result.status, 1);

  // The log: one line a group, its words and its snapshots; the summary as the report has it.
  const auto groups = linesStartingWith(result.err, "differs");
  // An assertion that ends the test, since the lines below index into the groups.
  ASSERT_EQ(groups.size(), 2u) << result.err;
  EXPECT_TRUE(groups[0].starts_with("differs: Text \"18\" → \"19\"")) << groups[0];
  EXPECT_TRUE(groups[0].ends_with(", in 2 snapshots: " + std::string(kSmall) + ", " + kMedium))
      << groups[0];
  EXPECT_TRUE(groups[1].starts_with("differs: Text \"21\" → \"19\"")) << groups[1];
  EXPECT_TRUE(groups[1].ends_with(", in 2 snapshots: " + std::string(kOtherSmall) + ", " + kOther))
      << groups[1];
  const std::string sentence = "4 of 11 snapshots fail (2 groups), 7 pass";
  // The last line of the log is the sentence that the JSON and the page are compared with below,
  // followed by where the report is.
  EXPECT_EQ(linesOf(result.err).back(),
            sentence + "; report: " + (report_ / "index.html").string());

  const json run = json::parse(readFile(summary));
  EXPECT_EQ(run["schemaVersion"], 1);
  EXPECT_EQ(run["summary"], sentence);
  EXPECT_EQ(run["counts"]["snapshots"], 11);
  EXPECT_EQ(run["counts"]["failing"], 4);
  EXPECT_EQ(run["counts"]["failingGroups"], 2);
  EXPECT_EQ(run["counts"]["passed"], 7);
  ASSERT_EQ(run["groups"].size(), 2u);
  // The order counts as well: small before medium within a group, and the at-work group before the
  // other.
  EXPECT_EQ(run["groups"][0]["snapshots"], json({kSmall, kMedium}));
  EXPECT_EQ(run["groups"][0]["differences"][0], "Text \"18\" → \"19\"");
  EXPECT_EQ(run["groups"][1]["snapshots"], json({kOtherSmall, kOther}));
  std::vector<std::string> pixelLines;
  for (const json& snapshot : run["snapshots"]) {
    SCOPED_TRACE(snapshot["name"].get<std::string>());
    const bool changed = snapshot["status"] == "differs";
    // A group and changed bounds are present exactly when the status is differs; for the others
    // both are null.
    EXPECT_EQ(snapshot["group"].is_null(), !changed);
    EXPECT_EQ(snapshot["changedBounds"].is_null(), !changed);
    if (!changed) continue;
    const std::string name = snapshot["name"];
    // Groups are numbered from 0 in the JSON, as an index into its groups array, while the JUnit
    // text below numbers them from 1.
    EXPECT_EQ(snapshot["group"], name.find("at-work") != std::string::npos ? 0 : 1);
    // Within the image, and much smaller than it: the number, not the widget.
    const json& box = snapshot["changedBounds"];
    EXPECT_GE(box["x"].get<int>(), 0);
    EXPECT_GT(box["width"].get<int>(), 0);
    // The bound works out at 474 * 474 / 4 = 56169, so a box of 200 x 200 (40000) passes and one
    // of 240 x 240 (57600) does not.
    EXPECT_LT(box["width"].get<int>() * box["height"].get<int>(), 474 * 474 / 4) << box;
    // A snapshot's first difference is a line of its own, unlike its group's first difference,
    // which is the shared text change. The two at-work lines are kept to show that they differ
    // although the snapshots share one group.
    if (name.find("at-work") != std::string::npos) pixelLines.push_back(snapshot["differences"][0]);
  }
  // Their pixels and frames differ, small and medium; the change they make does not.
  ASSERT_EQ(pixelLines.size(), 2u);
  EXPECT_NE(pixelLines[0], pixelLines[1]);

  // JUnit: each testcase its own, each failure naming the change its group shares.
  const std::string xml = readFile(junit);
  EXPECT_NE(xml.find("tests=\"11\" failures=\"4\" errors=\"0\""), std::string::npos) << xml;
  for (const char* name : {kSmall, kMedium, kOtherSmall, kOther}) {
    // The message may end in any words after differs, but the body must open with the shared
    // change. The quote before the number is matched as &quot; because it is XML text.
    const std::regex testcase("<testcase classname=\"home\" name=\"" + std::string(name) +
                              "\">\\s*<failure message=\"differs: [^\"]*\" type=\"differs\">the "
                              "same change in 2 snapshots \\(group [12]\\):\n  Text &quot;");
    EXPECT_TRUE(std::regex_search(xml, testcase)) << name << "\n" << xml;
  }

  // The report: the same sentence, one article a group.
  const std::string page = readFile(report_ / "index.html");
  EXPECT_NE(page.find("<p id=\"summary\">" + sentence + "</p>"), std::string::npos);
  std::size_t articles = 0;
  // Each search starts one character past the last find, so every article is counted once and the
  // loop ends when none is left.
  for (auto at = page.find("<article class=\"group failure\""); at != std::string::npos;
       at = page.find("<article class=\"group failure\"", at + 1)) {
    ++articles;
  }
  EXPECT_EQ(articles, 2u);
}

TEST_F(GateVerdictTest, TheLogNamesOrphansAndMissingReferencesAndAFirstRecordingOnlyItsWrites) {
  // Setup emptied the scratch folder, so there are no references yet and all 11 are new. A first
  // recording has compared nothing, so the log must not carry a count such as 0 of 11.
  const Outcome first = gate("record");
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(linesOf(first.err).back(),
            "recorded 11 new references; report: " + (report_ / "index.html").string());
  EXPECT_EQ(first.err.find(" of 11"), std::string::npos) << first.err;

  addOrphan();
  // Both halves of the pair go, so the snapshot counts as having no reference rather than a
  // damaged one.
  for (const char* extension : {".png", ".json"}) {
    fs::remove(references_ / (std::string(kSmall) + extension));
  }
  const fs::path junit = scratch_ / "junit.xml";
  const Outcome result = gate("verify", {"--record", "never", "--junit", junit.string()});
  EXPECT_EQ(result.status, 1);
  const std::vector<std::string> lines = linesOf(result.err);
  EXPECT_NE(
      std::find(lines.begin(), lines.end(), "no reference, in 1 snapshot: " + std::string(kSmall)),
      lines.end())
      << result.err;
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "orphan reference widget-renamed-systemSmall-dark-17.0.0: a reference with "
                      "no snapshot (a scenario renamed or removed?); re-record with --record all "
                      "to remove it"),
            lines.end())
      << result.err;
  // The 11 are the suite's own snapshots, 1 failing and 10 passing. The orphan belongs to none of
  // them and is told apart.
  EXPECT_TRUE(
      lines.back().starts_with("1 of 11 snapshots fails (1 group), 10 pass; 1 orphan "
                               "reference; report: "))
      << lines.back();
  // The kind of failure and its explanation can be the same words here, so both outputs are
  // checked for saying them twice.
  for (const std::string& text : {result.err, readFile(junit)}) {
    EXPECT_EQ(text.find("no reference: no reference"), std::string::npos) << text;
  }
}

// A difference is a <failure>; a snapshot that could not be compared is an <error>.
TEST_F(GateVerdictTest, JUnitTellsADifferenceFromWhatCouldNotBeCompared) {
  recordAll();
  addOrphan();
  // The picture of another scenario in the same family is a readable image with other content, so
  // this snapshot is compared and differs.
  writeFile(references_ / (std::string(kMedium) + ".png"),
            readFile(references_ / (std::string(kOther) + ".png")));
  // An empty file is there but is no image, which makes the reference unreadable rather than
  // missing.
  writeFile(references_ / (std::string(kOtherSmall) + ".png"), "");
  for (const char* extension : {".png", ".json"}) {
    fs::remove(references_ / (std::string(kSmall) + extension));
  }
  const fs::path junit = scratch_ / "junit.xml";
  EXPECT_EQ(gate("verify", {"--record", "never", "--junit", junit.string()}).status, 1);
  const std::string xml = readFile(junit);
  // JUnit gives the orphan a testcase of its own, so the total is 11 + 1 = 12, unlike the
  // sentence, which leaves orphans out. The errors are the missing, the unreadable and the orphan
  // reference.
  EXPECT_NE(xml.find("tests=\"12\" failures=\"1\" errors=\"3\""), std::string::npos) << xml;
  const struct {
    std::string name;
    const char* element;
    const char* type;
  } cases[] = {
      {kMedium, "failure", "differs"},
      {kSmall, "error", "no reference"},
      {kOtherSmall, "error", "reference unreadable"},
      {"widget-renamed-systemSmall-dark-17.0.0", "error", "orphan reference"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The closing quote and bracket are part of the search, so a longer name cannot match. The
    // next opening bracket after it starts the child element, and the text up to the first space
    // is its tag, such as <error.
    const auto at = xml.find("name=\"" + c.name + "\">");
    ASSERT_NE(at, std::string::npos) << xml;
    const auto element = xml.find("<", at + 1);
    EXPECT_EQ(xml.substr(element, xml.find(' ', element) - element), std::string("<") + c.element);
    EXPECT_NE(xml.find(std::string("type=\"") + c.type + "\"", element), std::string::npos);
    // Without this the type could be found in a later testcase; it must come before this one
    // closes.
    EXPECT_LT(xml.find(std::string("type=\"") + c.type + "\"", element),
              xml.find("</testcase>", at));
  }
}

TEST_F(GateVerdictTest, RecordOnlyReRecordsExactlyTheNamedSnapshots) {
  twoChanges();
  addOrphan();
  // Taken after the changes and the orphan, so it holds the old references of all four changed
  // snapshots and the orphan pair.
  const auto before = contents(references_);
  const fs::path accepted = scratch_ / "accepted.txt";
  // One name among a comment, a blank line, spaces around it and a Windows line ending: the list
  // must yield that name alone.
  writeFile(accepted, "# accepted in the report\n\n  " + std::string(kMedium) + "  \r\n");

  // Unknown names and an empty list are refused before anything is drawn or written.
  const fs::path empty = scratch_ / "empty.txt", comments = scratch_ / "comments.txt";
  writeFile(empty, "");
  writeFile(comments, "# nothing accepted\n\n");
  struct Refusal {
    std::vector<std::string> only;
    std::string says;
  };
  // One unknown name refuses the whole command, even beside a good one, so no part of an approval
  // is recorded. A file holding just comments counts as naming nothing, the same as an empty file.
  const Refusal refusals[] = {
      {{"--only", "widget-nowhere"}, "--only: the suite has no snapshot named \"widget-nowhere\""},
      {{"--only", kSmall, "--only", "widget-nowhere"}, "no snapshot named \"widget-nowhere\""},
      {{"--only", empty.string()}, "--only: " + empty.string() + " names no snapshot"},
      {{"--only", comments.string()}, "names no snapshot"},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.says);
    const Outcome refused = gate("record", refusal.only);
    // Status 2 is a command that was refused; status 1 is a run that was made and has failures.
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find(refusal.says), std::string::npos) << refused.err;
    // A single newline means the refusal is the whole of the log, with no group lines or summary
    // after it.
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
    EXPECT_EQ(contents(references_), before);
  }

  // A name and a file of names: those two are re-recorded; the other change and the orphan stay.
  const Outcome recorded = gate("record", {"--only", kSmall, "--only", accepted.string()});
  // The recording itself worked, but the run still fails for the change and the orphan that were
  // not approved.
  EXPECT_EQ(recorded.status, 1) << recorded.err;
  const auto after = contents(references_);
  for (const auto& [name, bytes] : before) {
    // The prefix covers both the picture and the tree of a named snapshot. Named files must have
    // changed and all others must keep their bytes; at() throws if one of them is gone, so a
    // removal fails the test too.
    const bool named = name.starts_with(kSmall) || name.starts_with(kMedium);
    EXPECT_EQ(after.at(name) == bytes, !named) << name;
  }
  EXPECT_TRUE(after.contains("widget-renamed-systemSmall-dark-17.0.0.png"));
  EXPECT_NE(recorded.err.find("re-recorded 2 references"), std::string::npos) << recorded.err;
  // What is left to fail is the other change and the orphan.
  const auto groups = linesStartingWith(recorded.err, "differs");
  ASSERT_EQ(groups.size(), 1u) << recorded.err;
  EXPECT_TRUE(groups[0].starts_with("differs: Text \"21\" → \"19\"")) << groups[0];
  // A second run that writes nothing confirms the same verdict from the files on disk.
  EXPECT_EQ(gate("verify", {"--record", "never"}).status, 1);
}

// Each case starts with one reference pair missing, so the mode shows in two ways: whether that
// picture is written, and whether the run passes. A mode of missing that was asked for writes it
// and exits 0; never leaves it out and exits 1.
TEST_F(GateVerdictTest, TovalRecordSetsTheModeWhereNoFlagIsGiven) {
  recordAll();
  const auto good = contents(references_);
  struct Case {
    std::string environment;
    std::vector<std::string> flags;
    int status;
    bool writesMissing;
  };
  // A flag wins over the variable, and the variable wins over CI. An empty TOVAL_RECORD counts as
  // not set, so with CI=true the mode falls back to never.
  const Case cases[] = {
      {"TOVAL_RECORD=never", {}, 1, false},
      {"TOVAL_RECORD=missing", {}, 0, true},
      // CI means never only by default.
      {"CI=true TOVAL_RECORD=missing", {}, 0, true},
      {"CI=true TOVAL_RECORD=", {}, 1, false},
      {"TOVAL_RECORD=never", {"--record", "missing"}, 0, true},
      {"TOVAL_RECORD=all", {"--record", "never"}, 1, false},
  };
  for (const Case& c : cases) {
    // The second flag is the mode's value; cases without flags must not index into the empty list.
    SCOPED_TRACE(c.environment + (c.flags.empty() ? "" : " " + c.flags[1]));
    // The case before may have written the missing reference, so the folder is rebuilt from the
    // good copy every time.
    fs::remove_all(references_);
    fs::create_directories(references_);
    for (const auto& [name, bytes] : good) {
      // The prefix leaves out the picture and the tree together.
      if (!name.starts_with(kSmall)) writeFile(references_ / name, bytes);
    }
    const Outcome result = gate("verify", c.flags, c.environment);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(fs::exists(references_ / (std::string(kSmall) + ".png")), c.writesMissing);
  }

  // Another value is refused, named, before anything is drawn, whatever else is given.
  for (const std::vector<std::string>& flags :
       {std::vector<std::string>{}, std::vector<std::string>{"--record", "all"}}) {
    const auto before = contents(references_);
    // A bad value is refused even when a flag would have overridden it, so a mistyped setting does
    // not go unnoticed.
    const Outcome refused = gate("verify", flags, "TOVAL_RECORD=sometimes");
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("TOVAL_RECORD: unknown mode \"sometimes\""), std::string::npos)
        << refused.err;
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
    EXPECT_EQ(contents(references_), before);
  }
}

TEST_F(GateVerdictTest, EveryOutputPathIsCheckedBeforeAnythingIsDrawnOrRecorded) {
  recordAll();
  // Gives --record all something to rewrite. If a path were checked too late, this reference would
  // be re-recorded and the comparison with the earlier contents would fail.
  writeFile(references_ / (std::string(kMedium) + ".png"),
            readFile(references_ / (std::string(kOther) + ".png")));
  const auto before = contents(references_);
  const fs::path file = scratch_ / "a-file";
  writeFile(file, "mine");
  fs::create_directories(scratch_ / "a-folder");
  struct Case {
    std::vector<std::string> options;
    std::string says;
  };
  // The message names the part of the path that is in the way: for a path two levels below the
  // file it is still the file. A folder where a file should be written is refused as well.
  const Case cases[] = {
      {{"--junit", (file / "junit.xml").string()},
       "--junit: " + file.string() + " is not a folder"},
      {{"--json", (file / "deeper" / "run.json").string()}, "--json: " + file.string()},
      {{"--junit", (scratch_ / "a-folder").string()}, "is a folder"},
      {{"--report", file.string()}, "--report: " + file.string() + " is not a folder"},
      {{"--report", (file / "report").string()}, "--report: " + file.string() + " is not a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    // The arguments are listed here instead of going through gate(), which adds its own --report
    // and would clash with the cases that give one.
    std::vector<std::string> arguments{"verify",
                                       "--references",
                                       references_.string(),
                                       "--scenarios",
                                       (scratch_ / "scenarios").string(),
                                       "--suite",
                                       suite_.string(),
                                       "--record",
                                       "all"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const Outcome refused = run(arguments);
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find(c.says), std::string::npos) << refused.err;
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
    EXPECT_EQ(contents(references_), before);
    // The file in the way must keep its bytes: checking a path may not empty or replace it.
    EXPECT_EQ(readFile(file), "mine");
  }
}

TEST_F(GateVerdictTest, OnGitHubActionsEachFailingGroupIsAnAnnotationAndTheStepSummaryIsAppended) {
  twoChanges();
  addOrphan();
  const fs::path summary = scratch_ / "step-summary.md";
  writeFile(summary, "an earlier step's summary\n");

  // A step summary path alone changes nothing: without GITHUB_ACTIONS=true there are no
  // annotations and the file is left as it was.
  const Outcome plain =
      gate("verify", {"--record", "never"}, "GITHUB_STEP_SUMMARY=" + summary.string());
  EXPECT_EQ(plain.out, "");
  EXPECT_EQ(readFile(summary), "an earlier step's summary\n");

  const Outcome result = gate("verify", {"--record", "never"},
                              "GITHUB_ACTIONS=true GITHUB_STEP_SUMMARY=" + summary.string());
  EXPECT_EQ(result.status, 1);
  const std::vector<std::string> annotations = linesOf(result.out);
  // One annotation for each of the two groups and one for the orphan. They go to standard output,
  // where the runner reads them, while the log stays on standard error.
  ASSERT_EQ(annotations.size(), 3u) << result.out;
  // The title's colon and comma are escaped as the runner reads properties.
  EXPECT_TRUE(annotations[0].starts_with(
      "::error title=Snapshots%3A differs (2 snapshots)::differs: Text \"18\" → \"19\""))
      << annotations[0];
  EXPECT_TRUE(annotations[1].starts_with(
      "::error title=Snapshots%3A differs (2 snapshots)::differs: Text \"21\" → \"19\""))
      << annotations[1];
  EXPECT_TRUE(annotations[2].starts_with("::error title=Snapshots%3A 1 orphan reference::"))
      << annotations[2];
  EXPECT_NE(annotations[2].find("widget-renamed-systemSmall-dark-17.0.0"), std::string::npos);

  const std::string markdown = readFile(summary);
  // The earlier step's line must still come first, which shows that the file was appended to and
  // not rewritten.
  EXPECT_TRUE(markdown.starts_with("an earlier step's summary\n### Snapshots\n")) << markdown;
  for (const std::string& part :
       {std::string("**4 of 11 snapshots fail (2 groups), 7 pass; 1 orphan reference**"),
        std::string("- **differs**, in 2 snapshots: Text \"18\" → \"19\""),
        std::string("- **differs**, in 2 snapshots: Text \"21\" → \"19\""),
        std::string("widget-at-work-systemSmall-dark-17.0.0"),
        "Report: `" + (report_ / "index.html").string() + "`"}) {
    EXPECT_NE(markdown.find(part), std::string::npos) << part << "\n" << markdown;
  }
}

// The shape of every JSON document the tool writes says its version first.
TEST_F(GateVerdictTest, EveryJsonDocumentTheToolWritesCarriesItsSchemaVersion) {
  // Recording also writes the reference trees and renderer.json, two of the documents checked
  // below.
  recordAll();
  const fs::path summary = scratch_ / "run.json";
  // Nothing has changed since the recording, so the run passes and the summary describes a clean
  // suite.
  ASSERT_EQ(gate("verify", {"--json", summary.string()}).status, 0);
  // These commands go through run(), since they are given no suite or references. Their document
  // is the whole of standard output, so any other text printed there would break the parsing.
  const Outcome widget = run({"inspect", "widget", "--family", "small"});
  const Outcome activity = run(
      {"inspect", "activity", "--check-in", "2026-12-18T06:00:00Z", "--presentation", "minimal"});
  const Outcome doctor = run({"doctor", "--json"});
  const struct {
    const char* what;
    std::string document;
  } cases[] = {
      {"inspect widget", widget.out},
      {"inspect activity", activity.out},
      {"doctor --json", doctor.out},
      {"verify --json", readFile(summary)},
      {"a reference's tree", readFile(references_ / (std::string(kSmall) + ".json"))},
      {"the references' renderer", readFile(references_ / "renderer.json")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The ordered type keeps the keys as they were written. The plain json type sorts them by
    // name, so its first key would say nothing about the document's own order.
    const nlohmann::ordered_json document = nlohmann::ordered_json::parse(c.document);
    // Checked first because key() throws when the document is not an object.
    ASSERT_TRUE(document.is_object()) << c.document;
    EXPECT_EQ(document.begin().key(), "schemaVersion");
    EXPECT_EQ(document.begin().value(), 1);
  }
}

}  // namespace
