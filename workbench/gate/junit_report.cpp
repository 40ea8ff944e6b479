/*
 * Renders a gate run as one XML document in memory and hands it to the atomic writer in a single
 * call. A first pass over the results counts failures and errors, because the opening tags carry
 * those totals; a second writes a test case for each result. A result that does not fail the run
 * becomes an empty element, whatever its outcome.
 */
#include "workbench/gate/junit_report.hpp"

#include <sstream>

#include "platform/foundation/markup_text.hpp"
#include "workbench/gate/gate_summary.hpp"
#include "workbench/output/atomic_file.hpp"

namespace host {

using foundation::markupEscaped;
using Outcome = SnapshotResult::Outcome;

void writeJUnit(const GateRun& run, const std::filesystem::path& file) {
  std::size_t failures = 0, errors = 0;
  // Decides both the totals and the element name below, so the counts agree with the elements
  // written.
  const auto compared = [](const SnapshotResult& result) {
    return result.outcome == Outcome::failed;
  };
  for (const SnapshotResult& result : run.results) {
    if (!result.failing) continue;
    (compared(result) ? failures : errors) += 1;
  }
  std::ostringstream xml;
  xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<testsuites name=\"snapshots\" tests=\"" << run.results.size() << "\" failures=\""
      << failures << "\" errors=\"" << errors << "\">\n"
      << "<testsuite name=\"snapshots\" tests=\"" << run.results.size() << "\" failures=\""
      << failures << "\" errors=\"" << errors << "\" skipped=\"0\">\n";
  for (const SnapshotResult& result : run.results) {
    xml << "<testcase classname=\"" << markupEscaped(result.kind) << "\" name=\""
        << markupEscaped(result.name) << "\"";
    if (!result.failing) {
      xml << "/>\n";
      continue;
    }
    const std::string label = outcomeLabel(result);
    std::string details;
    if (result.group) {
      const DifferenceGroup& group = run.groups[*result.group];
      // A group of one would only repeat the snapshot's own differences, which follow.
      if (group.members.size() > 1 && !group.differences.empty()) {
        // Group numbers are shown from 1, while the stored index starts at 0.
        details += "the same change in " + counted(group.members.size(), "snapshot", "snapshots") +
                   " (group " + std::to_string(*result.group + 1) + "):\n";
        for (const std::string& line : group.differences) details += "  " + line + "\n";
      }
    }
    for (const std::string& line : result.differences) details += line + "\n";
    // Only the first difference goes into the message: three of them give the first and "(and 2
    // more)", and the details list them in full.
    const std::string message =
        labelled(label, result.differences.empty() ? "" : result.differences.front()) +
        (result.differences.size() > 1
             ? " (and " + std::to_string(result.differences.size() - 1) + " more)"
             : "");
    const char* element = compared(result) ? "failure" : "error";
    xml << ">\n<" << element << " message=\"" << markupEscaped(message) << "\" type=\""
        << markupEscaped(label) << "\">" << markupEscaped(details) << "</" << element
        << ">\n</testcase>\n";
  }
  xml << "</testsuite>\n</testsuites>\n";
  // A bare file name has no parent path, hence no folder to make.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  writeFileAtomically(file, xml.str(), Keeping::remade);
}

}  // namespace host
