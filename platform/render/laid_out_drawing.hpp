#pragma once

// Drawing a laid-out tree: its fills and texts become display-list operations, in painter's order.
// A node is drawn before what it holds, so a background comes before its content and a z-stack's
// children from back to front. Drawing never lays out: texts are drawn as they were measured.

#include "platform/layout/laid_out_node.hpp"
#include "platform/render/display_list.hpp"

namespace render {

DisplayList drawingOf(const layout::LaidOutNode& root);

// Appends the drawing of `root` to `list`, for a host that draws around the tree (a container
// background, a clip).
void appendDrawingOf(const layout::LaidOutNode& root, DisplayList& list);

}  // namespace render
