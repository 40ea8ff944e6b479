#pragma once

// The accessibility elements of a resolved tree, in reading order.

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
// elements below it into one whose label joins theirs with ", " in reading order.
std::vector<AccessibilityElement> accessibilityElements(const ResolvedNode& root);

}  // namespace ui
