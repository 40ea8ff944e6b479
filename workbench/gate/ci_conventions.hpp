#pragma once

// What a gate run tells a GitHub Actions job, as its runner reads it: an `::error` workflow
// command for each failing group and for the orphans, and a Markdown summary for the job's page.

#include <filesystem>
#include <string>

#include "workbench/gate/snapshot_gate.hpp"

namespace host {

// One `::error title=…::…` line a failing group (and one for the orphans left in place), the
// title and the words escaped as the runner unescapes them.
std::string githubAnnotations(const GateRun& run);

// The counts, each failing group's words and snapshots, and where the report is, in Markdown.
std::string stepSummary(const GateRun& run, const std::filesystem::path& reportPage);

// Appends `markdown` to the file the runner gave (GITHUB_STEP_SUMMARY); what went wrong, or empty.
std::string appendStepSummary(const std::filesystem::path& file, const std::string& markdown);

}  // namespace host
