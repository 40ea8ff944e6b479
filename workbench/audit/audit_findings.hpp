#pragma once

// What the audit finds on one drawn variant: inspect's findings (the surface's and the
// right-to-left checks) and the sweep's timer misfit, each on an element named so that the same
// element is named the same in every variant, with a severity.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/geometry.hpp"
#include "platform/host/surface.hpp"
#include "platform/widgetkit/finding.hpp"

namespace host {

using Severity = widgetkit::Finding::Severity;

struct AuditFinding {
  std::string code;
  Severity severity = Severity::warning;
  std::string element;
  std::string message;
  foundation::Rect frame;  // the element's, in the surface

  friend bool operator==(const AuditFinding&, const AuditFinding&) = default;
};

// The code a timer misfit carries when inspect has no finding on the timer to lend it one.
inline constexpr std::string_view timerMisfitCode = "timer-misfit";

// An element: the path of its node from the surface's tree it is in, each step the node's kind
// and its place among its parent's children, "VStack[0]/HStack[0]/Text[1]". The first step's
// place counts the surface's trees from the last drawn (the view's content; a widget's container
// background before it). Paddings, backgrounds and frames around one view are no step of their
// own (each passes its place to the view it wraps), and a finding on one is its view's: a host
// that adds them on one system and not on another names the same elements. Texts and frames
// change with the inputs; a node's place changes only where the view is another one, which is
// another element.
std::string elementPath(const Surface& surface, std::string_view kind,
                        const foundation::Rect& frame, const std::optional<std::string>& text);

// One finding per code and element, in drawing order, each with the severity inspect gives it
// (the most severe, where two of one code fall on one element); a timer that does not fit carries
// the code inspect gives its text (wrapped, truncated, overflow or clipped), else timerMisfitCode,
// and makes that finding an error.
std::vector<AuditFinding> auditFindings(const Surface& surface);

}  // namespace host
