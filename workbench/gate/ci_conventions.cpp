/*
 * Turns a finished gate run into what a GitHub Actions job shows: error commands as one string of
 * lines, and a Markdown summary that is appended to a file. Both texts read the failing groups
 * from the run and then find the failing orphans in its results, because grouping leaves orphans
 * out. Two local escapers keep names and messages from being read as command syntax or markup.
 * Building the texts touches no file; only the append does, and it reports failure as a returned
 * string.
 */
#include "workbench/gate/ci_conventions.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "workbench/gate/difference_groups.hpp"
#include "workbench/gate/gate_summary.hpp"

namespace host {
namespace {

// The runner's escapes: a message keeps %, CR and LF as %25, %0D and %0A; a property also : and ,.
std::string commandEscaped(std::string_view text, bool property) {
  // One pass over the input, so the % of an escape just written is not escaped again: "50%" and a
  // line feed become "50%25%0A".
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '%':
        out += "%25";
        break;
      case '\r':
        out += "%0D";
        break;
      case '\n':
        out += "%0A";
        break;
      case ':':
        // In a property a colon or comma would end the value; in a message both are plain text.
        out += property ? "%3A" : ":";
        break;
      case ',':
        out += property ? "%2C" : ",";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Text as Markdown shows it literally: its punctuation that means markup backslashed, a line
// break as a space.
std::string markdownEscaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n' || c == '\r') {
      out += ' ';
      continue;
    }
    if (std::string_view("\\`*_[]<>|#!~").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

constexpr std::size_t kNamesInSummary = 50;

}  // namespace

std::string githubAnnotations(const GateRun& run) {
  std::string lines;
  for (const DifferenceGroup& group : run.groups) {
    // Groups that do not fail the run get no annotation.
    if (!group.failing) continue;
    const std::string title = "Snapshots: " + outcomeLabel(group) + " (" +
                              counted(group.members.size(), "snapshot", "snapshots") + ")";
    // The title goes in as a property, so the colon after "Snapshots" is sent as %3A.
    lines += "::error title=" + commandEscaped(title, true) +
             "::" + commandEscaped(groupLine(run, group), false) + "\n";
  }
  std::string orphans;
  std::size_t count = 0;
  for (const SnapshotResult& result : run.results) {
    if (result.outcome != SnapshotResult::Outcome::orphan || !result.failing) continue;
    orphans += (count++ == 0 ? "" : ", ") + result.name;
  }
  if (count > 0) {
    lines += "::error title=" +
             commandEscaped("Snapshots: " + counted(count, "orphan reference", "orphan references"),
                            true) +
             "::" +
             commandEscaped(
                 "references with no snapshot (re-record with --record all to "
                 "remove them): " +
                     orphans,
                 false) +
             "\n";
  }
  return lines;
}

std::string stepSummary(const GateRun& run, const std::filesystem::path& reportPage) {
  std::string markdown = "### Snapshots\n\n**" + markdownEscaped(summarySentence(run)) + "**\n\n";
  // Set once a bullet is written, so the list is closed by a blank line only when there is one.
  bool listed = false;
  for (const DifferenceGroup& group : run.groups) {
    if (!group.failing) continue;
    listed = true;
    markdown += "- **" + markdownEscaped(outcomeLabel(group)) + "**, in " +
                counted(group.members.size(), "snapshot", "snapshots");
    if (!group.differences.empty()) {
      // Passing the full count overrides the default of three, so no difference is cut to "and N
      // more".
      markdown += ": " + markdownEscaped(groupWords(group, group.differences.size()));
    }
    // The two-space indent nests the names under the group's bullet.
    markdown += "\n  - ";
    for (std::size_t i = 0; i < group.members.size() && i < kNamesInSummary; ++i) {
      markdown += (i == 0 ? "" : ", ") + markdownEscaped(run.results[group.members[i]].name);
    }
    // With 53 members, 50 are named and " and 3 more" follows.
    if (group.members.size() > kNamesInSummary) {
      markdown += " and " + std::to_string(group.members.size() - kNamesInSummary) + " more";
    }
    markdown += "\n";
  }
  for (const SnapshotResult& result : run.results) {
    if (result.outcome == SnapshotResult::Outcome::orphan && result.failing) {
      listed = true;
      markdown += "- " + markdownEscaped(orphanLine(result)) + "\n";
    }
  }
  if (listed) markdown += "\n";
  markdown += "Report: `" + reportPage.string() + "`\n\n";
  return markdown;
}

std::string appendStepSummary(const std::filesystem::path& file, const std::string& markdown) {
  // O_APPEND adds after what the file already holds; O_CREAT makes it when absent.
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) return file.string() + " cannot be opened: " + std::strerror(errno);
  std::size_t written = 0;
  std::string problem;
  while (written < markdown.size()) {
    const ssize_t n = ::write(fd, markdown.data() + written, markdown.size() - written);
    // Interrupted before anything was written: try again from the same offset.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The message is built before the close, which could change errno.
      problem = file.string() + " cannot be written: " + std::strerror(errno);
      break;
    }
    // A write may take only part of the text, so the loop goes on from what was taken.
    written += static_cast<std::size_t>(n);
  }
  ::close(fd);
  // On failure, the part already written stays in the file.
  return problem;
}

}  // namespace host
