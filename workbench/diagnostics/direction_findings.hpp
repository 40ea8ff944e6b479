#pragma once

// What a right-to-left reader would flag on a drawn surface, read from its laid-out trees:
//   mixed-digits     the surface's texts show decimal digits of two systems (Western 0-9 beside
//                    Arabic-Indic ٠-٩ or Extended Arabic-Indic ۰-۹). Named once a surface, on the
//                    first text in drawing order whose digits are not all of the system of the
//                    first text that shows digits (a text mixing two systems is that text).
//   opposite-edge    a text laid out in one direction (its paragraph's base direction) inside a
//                    container laid out in the other, whose frame sits against the container's
//                    trailing edge: nearer that edge than the leading one by more than half a
//                    point. The container is the nearest enclosing node laid out in the other
//                    direction that is more than a wrapper (wrapsOneView). A view forced into one
//                    direction as a whole (a right-to-left widget on a left-to-right device) has
//                    none, whatever padding or background the host puts around it: that is the
//                    view's decision, and every text in it agrees with the nodes around it.
//   truncated-start  a text shown with an ellipsis that stands for characters other than its last:
//                    where the shown text first differs from the text (in logical order) an
//                    ellipsis begins, and shown characters follow it, so the cut took the text's
//                    start (nothing before the ellipsis) or its middle. Pango, which lays out
//                    every text here, elides the logical end even of a right-to-left run in a
//                    left-to-right paragraph, so today the check guards the text engine and
//                    truncation modes to come rather than finding anything.

#include <vector>

#include "platform/host/surface.hpp"
#include "workbench/diagnostics/surface_findings.hpp"

namespace host {

// In the order of the checks above, each in drawing order.
std::vector<SurfaceFinding> directionFindings(const Surface& surface);

// Whether the node only places or decorates its one child (a padding, a background, a frame):
// not an element of its own, nor a container of texts.
bool wrapsOneView(const layout::LaidOutNode& node);

}  // namespace host
