#include "workbench/gate/snapshot_report.hpp"

#include <regex>
#include <sstream>

#include "platform/foundation/markup_text.hpp"
#include "workbench/output/atomic_file.hpp"

namespace host {
namespace {

using foundation::markupEscaped;

std::string outcomeLabel(const SnapshotResult& result) {
  switch (result.outcome) {
    case SnapshotResult::Outcome::passed:
      return "passed";
    case SnapshotResult::Outcome::failed:
      return result.recorded ? "differed, re-recorded" : "differs";
    case SnapshotResult::Outcome::missing:
      return result.recorded ? "no reference, recorded" : "no reference";
    case SnapshotResult::Outcome::unreadable:
      return result.recorded ? "reference unreadable, re-recorded" : "reference unreadable";
    case SnapshotResult::Outcome::orphan:
      return result.recorded ? "orphan reference, removed" : "orphan reference";
  }
  return "";
}

// Each quoted text of a line in a <bdi> of its own, so that an Arabic text keeps its place in the
// line ("Text "..." → "..."") instead of reordering the words around it.
std::string isolatedQuotes(const std::string& escapedLine) {
  static const std::regex quoted("&quot;(.*?)&quot;");
  return std::regex_replace(escapedLine, quoted, "&quot;<bdi>$1</bdi>&quot;");
}

void figure(std::ostringstream& html, const std::string& image, const char* caption,
            int widthPixels) {
  if (image.empty()) return;
  // The images are drawn at 3x: shown at their size in points.
  html << "<figure><img src=\"" << markupEscaped(image) << "\" alt=\"" << caption
       << "\" loading=\"lazy\""
       << (widthPixels > 0 ? " width=\"" + std::to_string(widthPixels / 3) + "\"" : "")
       << "><figcaption>" << caption << "</figcaption></figure>\n";
}

void article(std::ostringstream& html, const SnapshotResult& result) {
  html << "<article class=\"snapshot " << (result.failing ? "failure" : "note")
       << "\" id=\"snapshot-" << markupEscaped(result.name) << "\">\n<h2>"
       << markupEscaped(result.name) << "</h2>\n<p class=\"outcome\">" << markupEscaped(result.kind)
       << ": " << outcomeLabel(result) << "</p>\n";
  if (!result.differences.empty()) {
    html << "<ul class=\"differences\" dir=\"ltr\">\n";
    for (const std::string& line : result.differences) {
      html << "<li>" << isolatedQuotes(markupEscaped(line)) << "</li>\n";
    }
    html << "</ul>\n";
  }
  if (!result.actualImage.empty()) {
    html << "<div class=\"images\">\n";
    figure(html, result.referenceImage, "reference", result.imageWidth);
    figure(html, result.actualImage, "actual", result.imageWidth);
    figure(html, result.diffImage, "diff", result.imageWidth);
    html << "</div>\n";
  }
  for (const ReportSection& section : result.sections) {
    html << "<section class=\"extra\"><h3>" << markupEscaped(section.title) << "</h3>\n"
         << section.html << "\n</section>\n";
  }
  html << "</article>\n";
}

std::string reportHtml(const GateRun& run) {
  std::size_t failing = 0, passed = 0;
  for (const SnapshotResult& result : run.results) {
    failing += result.failing;
    passed += result.outcome == SnapshotResult::Outcome::passed;
  }
  std::ostringstream html;
  html << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
       << "<title>Snapshot report</title>\n<style>\n"
       << "body{font-family:system-ui,'Noto Sans',sans-serif;margin:24px;background:#f2f2f7;"
          "color:#1c1c1e}\n"
       << "article{background:#fff;border-radius:12px;padding:12px 16px;margin-bottom:16px}\n"
       << "article.failure{border-left:6px solid #d70015}\n"
       << "h2{font-size:16px;margin:0 0 4px;font-family:ui-monospace,monospace}\n"
       << ".outcome{margin:0 0 8px;color:#6c6c70}\n"
       << ".images{display:flex;flex-wrap:wrap;gap:16px;align-items:flex-start}\n"
       << "figure{margin:0}figure img{display:block;height:auto;background:#e5e5ea}\n"
       << "figcaption{font-size:12px;margin-top:4px}\n"
       << ".renderer{background:#fff4e5;border-radius:12px;padding:12px 16px;margin-bottom:16px}\n"
       << "details{background:#fff;border-radius:12px;padding:12px 16px}\n"
       << "details li{font-family:ui-monospace,monospace;font-size:13px}\n"
       << "</style>\n</head>\n<body>\n<h1>Snapshot report</h1>\n"
       << "<p id=\"summary\">" << failing << " failing, " << passed << " passed, of "
       << run.results.size() << "</p>\n";
  if (!run.rendererDifferences.empty()) {
    html << "<section class=\"renderer\" id=\"renderer\"><h2>The references were drawn with "
            "another renderer</h2>\n<ul>\n";
    for (const std::string& line : run.rendererDifferences) {
      html << "<li>" << markupEscaped(line) << "</li>\n";
    }
    html << "</ul>\n</section>\n";
  }
  html << "<section id=\"failures\">\n";
  for (const SnapshotResult& result : run.results) {
    if (result.failing) article(html, result);
  }
  html << "</section>\n";
  // Recorded and tolerated ones are not failures but say what happened to them.
  html << "<section id=\"notes\">\n";
  for (const SnapshotResult& result : run.results) {
    if (!result.failing &&
        (result.recorded || !result.differences.empty() || !result.sections.empty())) {
      article(html, result);
    }
  }
  html << "</section>\n";
  html << "<details id=\"passes\"><summary>" << passed << " passed</summary>\n<ul>\n";
  for (const SnapshotResult& result : run.results) {
    if (result.outcome == SnapshotResult::Outcome::passed) {
      html << "<li>" << markupEscaped(result.name) << "</li>\n";
    }
  }
  html << "</ul>\n</details>\n</body>\n</html>\n";
  return html.str();
}

}  // namespace

void writeReport(const GateRun& run, const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  writeFileAtomically(folder / "index.html", reportHtml(run));
}

void writeJUnit(const GateRun& run, const std::filesystem::path& file) {
  std::size_t failures = 0;
  for (const SnapshotResult& result : run.results) failures += result.failing;
  std::ostringstream xml;
  xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<testsuites name=\"snapshots\" tests=\"" << run.results.size() << "\" failures=\""
      << failures << "\" errors=\"0\">\n"
      << "<testsuite name=\"snapshots\" tests=\"" << run.results.size() << "\" failures=\""
      << failures << "\" errors=\"0\" skipped=\"0\">\n";
  for (const SnapshotResult& result : run.results) {
    xml << "<testcase classname=\"" << markupEscaped(result.kind) << "\" name=\""
        << markupEscaped(result.name) << "\"";
    if (!result.failing) {
      xml << "/>\n";
      continue;
    }
    std::string details;
    for (const std::string& line : result.differences) details += line + "\n";
    const std::string message =
        outcomeLabel(result) +
        (result.differences.empty() ? "" : ": " + result.differences.front()) +
        (result.differences.size() > 1
             ? " (and " + std::to_string(result.differences.size() - 1) + " more)"
             : "");
    xml << ">\n<failure message=\"" << markupEscaped(message) << "\" type=\""
        << markupEscaped(outcomeLabel(result)) << "\">" << markupEscaped(details)
        << "</failure>\n</testcase>\n";
  }
  xml << "</testsuite>\n</testsuites>\n";
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  writeFileAtomically(file, xml.str());
}

}  // namespace host
