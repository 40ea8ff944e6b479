#pragma once

// Proposal-based layout of a resolved tree: a parent proposes a size, the child answers with its
// own, the parent places it.

#include "platform/foundation/geometry.hpp"
#include "platform/layout/laid_out_node.hpp"
#include "platform/text/text_measurer.hpp"
#include "platform/ui/resolved_view.hpp"

namespace layout {

struct LayoutOptions {
  // How far the surface reaches past the safe area (the bounds given to layOut) on each edge; a
  // background grows into it on the edges it ignores. These are the surface's own edges: leading is
  // the left one whatever the layout direction.
  foundation::EdgeInsets safeAreaInsets;
};

// Lays `root` out in `bounds`: the root is proposed the bounds' size and centred in them, as a host
// places content.
LaidOutNode layOut(const ui::ResolvedNode& root, foundation::Rect bounds,
                   text::TextMeasurer& measurer, const LayoutOptions& options = {});

// The size `node` answers for a proposal (nullopt on an axis: its ideal size on that axis).
foundation::Size sizeThatFits(const ui::ResolvedNode& node, std::optional<double> width,
                              std::optional<double> height, text::TextMeasurer& measurer);

// Finds the laid-out node of a resolved node id; nullptr when it was not drawn.
const LaidOutNode* findNode(const LaidOutNode& root, int id);

// The thickness of a divider: one pixel on the @3x devices the host draws for.
inline constexpr double dividerThickness = 1.0 / 3.0;

}  // namespace layout
