/*
 * Walks a resolved tree depth first and lists what is to be read aloud, each entry tied to the
 * node it stands for. Both public functions run the same Collector: one accepts every node but
 * follows only the first candidate of a ViewThatFits, the other follows all candidates and lets
 * `isDrawn` reject those not chosen.
 */
#include "platform/ui/accessibility.hpp"

namespace ui {
namespace {

class Collector {
 public:
  Collector(const std::function<bool(int)>& isDrawn, bool firstCandidateOnly)
      : isDrawn_(isDrawn), firstCandidateOnly_(firstCandidateOnly) {}

  // The order of the tests matters: a node not drawn or hidden is silent even with a label, and a
  // label wins over `combine` and `ignore`.
  void visit(const ResolvedNode& node, std::vector<AccessibilityElement>& out) const {
    if (!isDrawn_(node.id)) return;
    const ResolvedAccessibility& accessibility = node.accessibility;
    if (accessibility.hidden) return;
    // A label stands for the whole subtree, also under `.combine`.
    if (accessibility.label) {
      out.push_back({*accessibility.label, node.id});
      return;
    }
    if (accessibility.element == AccessibilityChildBehavior::combine) {
      // Children are gathered apart so they can be merged into one element carrying this node's
      // id. Texts "Fajr" and "5:10" become "Fajr, 5:10"; if nothing is gathered, no blank element
      // is added.
      std::vector<AccessibilityElement> inner;
      visitChildren(node, inner);
      if (inner.empty()) return;
      std::string joined;
      for (const AccessibilityElement& element : inner) {
        if (!joined.empty()) joined += ", ";
        joined += element.label;
      }
      out.push_back({std::move(joined), node.id});
      return;
    }
    // Reached only without a label, so the node and everything below it stay silent.
    if (accessibility.element == AccessibilityChildBehavior::ignore) return;
    if (const auto* text = std::get_if<ResolvedText>(&node.payload)) {
      // An empty text says nothing; it would only add a bare ", " to a combined label.
      if (!text->string.empty()) out.push_back({text->string, node.id});
      return;
    }
    visitChildren(node, out);
  }

 private:
  void visitChildren(const ResolvedNode& node, std::vector<AccessibilityElement>& out) const {
    if (firstCandidateOnly_ && std::holds_alternative<ResolvedViewThatFits>(node.payload)) {
      // Candidates are alternatives for the same place; visiting them all would read the content
      // several times.
      if (!node.children.empty()) visit(node.children.front(), out);
      return;
    }
    for (const ResolvedNode& child : node.children) visit(child, out);
  }

  // Held by reference, so the function must outlive the Collector; both callers use the Collector
  // within a single statement.
  const std::function<bool(int)>& isDrawn_;
  bool firstCandidateOnly_;
};

}  // namespace

std::vector<AccessibilityElement> accessibilityElements(const ResolvedNode& root) {
  const std::function<bool(int)> everything = [](int) { return true; };
  std::vector<AccessibilityElement> elements;
  Collector(everything, true).visit(root, elements);
  return elements;
}

std::vector<AccessibilityElement> accessibilityElements(const ResolvedNode& root,
                                                        const std::function<bool(int)>& isDrawn) {
  std::vector<AccessibilityElement> elements;
  Collector(isDrawn, false).visit(root, elements);
  return elements;
}

}  // namespace ui
