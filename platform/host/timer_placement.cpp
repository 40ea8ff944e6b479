/*
 * Walks the resolved view tree depth first, carrying down the room each node may use, and matches
 * timer texts by id to their laid-out nodes. Each match is measured again to record how well its
 * text fits.
 */
#include "platform/host/timer_placement.hpp"

#include <algorithm>

#include "platform/layout/layout.hpp"

namespace host {
namespace {

struct Search {
  const layout::LaidOutNode& tree;
  text::TextMeasurer& measurer;
  std::vector<TimerPlacement> found;

  void visit(const ui::ResolvedNode& node, foundation::Size slot) {
    if (const auto* frame = std::get_if<ui::ResolvedFlexibleFrame>(&node.payload)) {
      // Slot is a copy, so narrowing reaches this subtree but not siblings. Nested maximums
      // combine: a 300 wide region under maximums of 200, then 250, stays 200.
      slot = {std::min(slot.width, frame->frame.maxWidth.value_or(slot.width)),
              std::min(slot.height, frame->frame.maxHeight.value_or(slot.height))};
    }
    if (const auto* text = std::get_if<ui::ResolvedText>(&node.payload); text && text->timer) {
      const layout::LaidOutNode* drawn = layout::findNode(tree, node.id);
      // A candidate its fitting view passed over is never laid out, so its timer is skipped.
      if (drawn != nullptr && drawn->text) {
        const text::TextMeasurement measured = measurer.measure(drawn->text->request);
        text::TextRequest oneLine = drawn->text->request;
        // Without a width limit the text does not wrap, which gives its ideal width.
        oneLine.maxWidth = std::nullopt;
        found.push_back({*text->timer, drawn->text->shownText, drawn->frame, slot,
                         measurer.measure(oneLine).size.width, measured.lineCount,
                         measured.truncated});
      }
    }
    for (const ui::ResolvedNode& child : node.children) visit(child, slot);
  }
};

}  // namespace

std::vector<TimerPlacement> timerPlacements(const ui::ResolvedNode& root,
                                            const layout::LaidOutNode& tree,
                                            foundation::Rect region, text::TextMeasurer& measurer) {
  Search search{tree, measurer, {}};
  search.visit(root, region.size);
  return std::move(search.found);
}

}  // namespace host
