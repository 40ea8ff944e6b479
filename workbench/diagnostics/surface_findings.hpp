#pragma once

// What a designer would flag on a drawn surface, read from its laid-out trees and its drawing:
//   overflow   a view that runs outside the box the host gave it, or outside the surface;
//   clipped    a view partly outside the clip it is drawn under (the widget's mask, the lock-screen
//              card, the island), so part of it is not drawn;
//   truncated  a text shown shorter than its content (an ellipsis stands for the rest);
//   wrapped    a text broken inside a word, because the word is wider than its line;
//   contrast   a text whose colour against what is drawn behind it is under WCAG 2's 4.5:1, or 3:1
//              for large text (18 pt, or 14 pt bold), the ratio from the resolved colours.
// Each has a severity: a view cut off or outside its box is an error, a text shortened, broken
// inside a word or hard to read a warning. WCAG 2 asks no contrast of a logotype or of pure
// decoration, so a text inside a view hidden from accessibility as a whole (the brand's initial
// on its badge) is info, its message naming the exemption.
// Besides, the right-to-left checks of direction_findings.hpp (mixed-digits, opposite-edge,
// truncated-start).

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/geometry.hpp"
#include "platform/host/surface.hpp"
#include "platform/widgetkit/finding.hpp"

namespace host {

struct SurfaceFinding {
  using Severity = widgetkit::Finding::Severity;

  Severity severity = Severity::warning;
  std::string code;                 // overflow, clipped, truncated, wrapped, contrast, ...
  std::string kind;                 // the node's kind: "Text", "VStack", ...
  std::optional<std::string> text;  // a text node's shown text
  foundation::Rect frame;
  std::string message;
  std::optional<double> ratio;  // contrast only: the worst ratio over the text's frame

  friend bool operator==(const SurfaceFinding&, const SurfaceFinding&) = default;
};

// In drawing order, then the right-to-left checks'. A container is named once, where it first runs
// out; the texts inside it are checked on their own.
std::vector<SurfaceFinding> surfaceFindings(const Surface& surface);

// WCAG 2's contrast ratio of two opaque colours, 1 to 21.
double contrastRatio(const foundation::RGBA& a, const foundation::RGBA& b);

}  // namespace host
