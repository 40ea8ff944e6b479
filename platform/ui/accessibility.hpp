#pragma once

// The accessibility elements of a resolved tree, in reading order.

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/resolved_view.hpp"

namespace ui {

struct AccessibilityElement {
  std::string label;
  int nodeId;  // the resolved node the element stands for
  friend bool operator==(const AccessibilityElement&, const AccessibilityElement&) = default;
};

// A label replaces the text of its subtree; a hidden subtree is skipped; `.combine` merges the
// elements below it into one whose label joins theirs with ", " in reading order. Reading order
// is tree order, whatever the layout direction. A tree not yet laid out counts only the first
// candidate of each ViewThatFits.
std::vector<AccessibilityElement> accessibilityElements(const ResolvedNode& root);

// The same for a tree as layout drew it: a node for which `isDrawn(id)` is false (a ViewThatFits
// candidate that was not chosen) gives nothing, nor does anything under it. The host passes
// `[&](int id) { return layout::findNode(laidOut, id) != nullptr; }`.
std::vector<AccessibilityElement> accessibilityElements(const ResolvedNode& root,
                                                        const std::function<bool(int)>& isDrawn);

}  // namespace ui
