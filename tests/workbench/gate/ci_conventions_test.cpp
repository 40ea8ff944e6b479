// What a run writes for GitHub's runner: workflow commands it unescapes back to the same words,
// and a step summary appended to what earlier steps wrote.

#include "workbench/gate/ci_conventions.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "workbench/gate/difference_groups.hpp"

namespace host {
namespace {

GateRun oneChange(const std::string& words) {
  GateRun run;
  SnapshotResult result;
  result.name = "widget-a";
  result.outcome = SnapshotResult::Outcome::failed;
  result.failing = true;
  result.edits = {{TreeEdit::Aspect::text, "a", "b", words}};
  run.results.push_back(result);
  run.groups = groupDifferences(run.results);
  return run;
}

TEST(GitHubAnnotations, EscapeWhatTheRunnerWouldReadAsTheirEndOrAProperty) {
  const GateRun run = oneChange("Text \"50% off, now: 2\nlines\" → \"x\"");
  EXPECT_EQ(githubAnnotations(run),
            "::error title=Snapshots%3A differs (1 snapshot)::differs: Text \"50%25 off, now: "
            "2%0Alines\" → \"x\", in 1 snapshot: widget-a\n");
  EXPECT_EQ(githubAnnotations(GateRun{}), "");
}

TEST(StepSummary, IsMarkdownThatShowsTheWordsLiterallyAndIsAppended) {
  const GateRun run = oneChange("Text \"*bold* <b>|\" → \"x\"");
  const std::string markdown = stepSummary(run, "report/index.html");
  EXPECT_NE(markdown.find("- **differs**, in 1 snapshot: Text \"\\*bold\\* \\<b\\>\\|\" → \"x\"\n"),
            std::string::npos)
      << markdown;
  EXPECT_NE(markdown.find("Report: `report/index.html`"), std::string::npos);

  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("toval-step-summary-" + std::to_string(::getpid()));
  std::ofstream(file) << "earlier\n";
  EXPECT_EQ(appendStepSummary(file, "one\n"), "");
  EXPECT_EQ(appendStepSummary(file, "two\n"), "");
  std::ostringstream text;
  text << std::ifstream(file).rdbuf();
  EXPECT_EQ(text.str(), "earlier\none\ntwo\n");
  std::filesystem::remove(file);
  // A file that cannot be written is said, not thrown: CI's summary is no reason to fail a run.
  EXPECT_NE(appendStepSummary(file / "under-a-missing-folder", "x").find("cannot be opened"),
            std::string::npos);
}

}  // namespace
}  // namespace host
