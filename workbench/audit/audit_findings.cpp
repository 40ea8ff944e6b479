#include "workbench/audit/audit_findings.hpp"

#include <algorithm>

#include "workbench/diagnostics/direction_findings.hpp"
#include "workbench/diagnostics/surface_findings.hpp"
#include "workbench/time/sweep.hpp"

namespace host {
namespace {

struct Found {
  std::string path;
  bool found = false;
};

bool matches(const layout::LaidOutNode& node, std::string_view kind, const foundation::Rect& frame,
             const std::optional<std::string>& text) {
  if (node.kind != kind || node.frame != frame) return false;
  if (!text) return true;
  return node.text && node.text->shownText == *text;
}

// `place`: the node's place among its parent's children, or a wrapper's around it; a wrapper
// adds no step, and passes its place to its child.
bool find(const layout::LaidOutNode& node, std::size_t place, std::string_view kind,
          const foundation::Rect& frame, const std::optional<std::string>& text,
          std::string& path) {
  const bool wrapper = wrapsOneView(node);
  const std::size_t length = path.size();
  if (!wrapper) {
    path += (path.empty() ? "" : "/") + std::string(node.kind) + "[" + std::to_string(place) + "]";
  }
  // A finding on a wrapper is its child's: the path goes on to the child.
  if (!wrapper && matches(node, kind, frame, text)) return true;
  if (wrapper && matches(node, kind, frame, text)) {
    const layout::LaidOutNode* inner = &node.children.front();
    while (wrapsOneView(*inner)) inner = &inner->children.front();
    path +=
        (path.empty() ? "" : "/") + std::string(inner->kind) + "[" + std::to_string(place) + "]";
    return true;
  }
  for (std::size_t i = 0; i < node.children.size(); ++i) {
    if (find(node.children[i], wrapper ? place : i, kind, frame, text, path)) return true;
  }
  path.resize(length);
  return false;
}

int rank(Severity severity) {
  return severity == Severity::error ? 0 : severity == Severity::warning ? 1 : 2;
}

}  // namespace

std::string elementPath(const Surface& surface, std::string_view kind,
                        const foundation::Rect& frame, const std::optional<std::string>& text) {
  // Trees count from the last drawn: the view's content, whether a container background is drawn
  // behind it as a tree of its own (from system 17.0) or inside it.
  for (std::size_t i = 0; i < surface.content.size(); ++i) {
    std::string path;
    const std::size_t fromLast = surface.content.size() - 1 - i;
    if (find(surface.content[i], fromLast, kind, frame, text, path)) return path;
  }
  // Every finding is made from a node of these trees; one not found is named by what it is.
  return std::string(kind);
}

std::vector<AuditFinding> auditFindings(const Surface& surface) {
  std::vector<AuditFinding> findings;
  const auto add = [&](AuditFinding finding) {
    const auto same = std::find_if(findings.begin(), findings.end(), [&](const AuditFinding& f) {
      return f.code == finding.code && f.element == finding.element;
    });
    if (same == findings.end()) {
      findings.push_back(std::move(finding));
      return;
    }
    if (rank(finding.severity) < rank(same->severity)) same->severity = finding.severity;
    same->message += "; " + finding.message;
  };
  for (const SurfaceFinding& finding : surfaceFindings(surface)) {
    add({finding.code, finding.severity,
         elementPath(surface, finding.kind, finding.frame, finding.text), finding.message,
         finding.frame});
  }
  if (const std::optional<TimerMisfit> misfit = firstTimerMisfit(surface)) {
    const std::string element =
        elementPath(surface, "Text", misfit->timer.frame, misfit->timer.text);
    std::string code(timerMisfitCode);
    for (const char* shown : {"wrapped", "truncated", "overflow", "clipped"}) {
      const bool onTimer = std::any_of(findings.begin(), findings.end(), [&](const auto& f) {
        return f.code == shown && f.element == element;
      });
      if (onTimer) {
        code = shown;
        break;
      }
    }
    add({code, Severity::error, element, "the timer does not fit: " + misfit->reason,
         misfit->timer.frame});
  }
  return findings;
}

}  // namespace host
