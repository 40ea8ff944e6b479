/*
 * Walks a surface's laid-out trees depth first and puts every node with shown text through three
 * checks: digits, edge and cut. A stack of the nodes above the current one lets the edge check
 * search outwards for a container of the other direction. The digit state lasts across all the
 * trees, since that check compares texts with one another, while the other two judge each text
 * alone. Findings are kept per check and joined at the end, so the result is grouped by check and
 * not by place in the tree.
 */
#include "workbench/diagnostics/direction_findings.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>

#include "platform/foundation/unicode.hpp"
#include "platform/widgetkit/finding.hpp"

namespace host {
namespace {

using foundation::Rect;

// Layout rounds to fractions of a point, as the surface's other findings allow for.
constexpr double tolerance = 0.5;
constexpr std::string_view ellipsis = "\u2026";

struct DigitSystem {
  char32_t zero;
  const char* name;
};
// The decimal digits an Arabic interface meets.
constexpr DigitSystem kDigitSystems[] = {
    {U'0', "Western digits (0-9)"},
    {U'\u0660', "Arabic-Indic digits (\u0660-\u0669)"},
    {U'\u06F0', "Extended Arabic-Indic digits (\u06F0-\u06F9)"},
};
// Negative, so that neither marker can be mistaken for an index into kDigitSystems.
constexpr int kNoDigits = -1;
constexpr int kMixed = -2;

std::string inQuotes(std::string_view text) {
  return "“" + widgetkit::escapedStored(text, 60) + "”";
}

std::string points(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", std::round(value * 10) / 10);
  return text;
}

// The one digit system of the text's digits, kNoDigits, or kMixed.
int digitSystemOf(std::string_view text) {
  int found = kNoDigits;
  foundation::forEachCodePoint(text, [&](char32_t c) {
    for (int i = 0; i < static_cast<int>(std::size(kDigitSystems)); ++i) {
      const char32_t zero = kDigitSystems[i].zero;
      if (c < zero || c > zero + 9) continue;
      // Once found is kMixed it equals neither kNoDigits nor an index, so no later digit can undo
      // it. A western 1 followed by an Arabic-Indic 2 gives 0, then kMixed.
      found = found == kNoDigits || found == i ? i : kMixed;
    }
  });
  return found;
}

const char* directionName(ui::LayoutDirection direction) {
  return direction == ui::LayoutDirection::rightToLeft ? "right to left" : "left to right";
}

ui::LayoutDirection paragraphDirection(const layout::LaidOutText& text) {
  return text.request.direction == text::Direction::rightToLeft ? ui::LayoutDirection::rightToLeft
                                                                : ui::LayoutDirection::leftToRight;
}

// The node must hold a text, since its shown text is read without a test. The severity is settled
// from the code before the code is moved into the finding.
SurfaceFinding findingOn(const layout::LaidOutNode& node, std::string code, std::string message) {
  // A text whose start is cut hides what it says; the other two read oddly but whole.
  const auto severity = code == "truncated-start" ? SurfaceFinding::Severity::error
                                                  : SurfaceFinding::Severity::warning;
  return {
      severity,           std::move(code), std::string(node.kind), node.text->shownText, node.frame,
      std::move(message), std::nullopt};
}

class Checker {
 public:
  explicit Checker(const Surface& surface) : surface_(surface) {}

  std::vector<SurfaceFinding> run() {
    for (const layout::LaidOutNode& tree : surface_.content) visit(tree);
    std::vector<SurfaceFinding> findings;
    // Moves the digit finding out of the checker, so a checker is good for one run.
    if (digits_) findings.push_back(std::move(*digits_));
    findings.insert(findings.end(), alignment_.begin(), alignment_.end());
    findings.insert(findings.end(), truncation_.begin(), truncation_.end());
    return findings;
  }

 private:
  void visit(const layout::LaidOutNode& node) {
    if (node.text && !node.text->shownText.empty()) {
      checkDigits(node);
      checkEdge(node);
      checkCut(node);
    }
    // Pushed only after the node's own checks, so a text never finds itself among its ancestors.
    // The pop must match the push, or siblings would see each other as containers.
    ancestors_.push_back(&node);
    for (const layout::LaidOutNode& child : node.children) visit(child);
    ancestors_.pop_back();
  }

  void checkDigits(const layout::LaidOutNode& node) {
    // One digit finding is enough for a surface, so later texts are not even scanned.
    if (digits_) return;
    const int system = digitSystemOf(node.text->shownText);
    if (system == kNoDigits) return;
    if (system == kMixed) {
      digits_ = findingOn(node, "mixed-digits",
                          "the text " + inQuotes(node.text->shownText) +
                              " shows digits of two systems in one surface");
      return;
    }
    // The first text with digits of one system sets the standard; the node is kept so that the
    // message can quote it when a later text differs.
    if (!firstDigits_) {
      firstDigits_ = &node;
      firstSystem_ = system;
      return;
    }
    if (system == firstSystem_) return;
    digits_ = findingOn(
        node, "mixed-digits",
        "the text " + inQuotes(node.text->shownText) + " shows " + kDigitSystems[system].name +
            " where " + inQuotes(firstDigits_->text->shownText) + " shows " +
            kDigitSystems[firstSystem_].name + ": two digit systems in one surface");
  }

  void checkEdge(const layout::LaidOutNode& node) {
    const ui::LayoutDirection own = paragraphDirection(*node.text);
    // Searches from the innermost ancestor outwards. Wrappers are passed over because they have
    // one child and usually its size, so their edges say nothing about where lines of text begin
    // or end.
    const auto container = std::find_if(
        ancestors_.rbegin(), ancestors_.rend(),
        [&](const auto* up) { return up->layoutDirection != own && !wrapsOneView(*up); });
    // Every enclosing node that is more than a wrapper shares the text's direction, so there is no
    // opposite edge to sit against.
    if (container == ancestors_.rend()) return;
    const ui::LayoutDirection direction = (*container)->layoutDirection;
    const std::string kind((*container)->kind);
    const Rect& frame = node.frame;
    const double left = frame.minX() - (*container)->frame.minX();
    const double right = (*container)->frame.maxX() - frame.maxX();
    const bool rightToLeft = direction == ui::LayoutDirection::rightToLeft;
    const double leading = rightToLeft ? right : left;
    const double trailing = rightToLeft ? left : right;
    // In a right-to-left container from 0 to 100, a text from 5 to 40 has 5 trailing and 60
    // leading, and is reported. A centred text has equal gaps and returns here, as does one
    // filling the width.
    if (trailing + tolerance >= leading) return;
    const char* edge = rightToLeft ? "left" : "right";
    alignment_.push_back(findingOn(
        node, "opposite-edge",
        "the text " + inQuotes(node.text->shownText) + " is laid out " + directionName(own) +
            " in a " + kind + " laid out " + directionName(direction) + ", and sits against its " +
            edge + " edge, where that " + kind + "'s lines end (" + points(trailing) +
            " pt from it, " + points(leading) + " pt from the other)"));
  }

  void checkCut(const layout::LaidOutNode& node) {
    const layout::LaidOutText& text = *node.text;
    const std::string& full = text.request.text;
    const std::string& shown = text.shownText;
    // Where the shown text leaves the text: an ellipsis must stand there and end it.
    std::size_t common = 0;
    // Compares bytes, so the match can stop in the middle of a character; the next loop steps back
    // to where that character begins.
    while (common < full.size() && common < shown.size() && full[common] == shown[common]) {
      ++common;
    }
    // A shared first byte of a multi-byte character is no shared character.
    while (common > 0 && common < shown.size() &&
           (static_cast<unsigned char>(shown[common]) & 0xC0) == 0x80) {
      --common;
    }
    const std::string_view rest = std::string_view(shown).substr(common);
    // "Hello world" shown as "Hel…rld" leaves "…rld" and is reported. Shown as "Hello…" it leaves
    // the ellipsis alone, an ordinary cut at the end, and a text shown in full leaves nothing.
    if (!rest.starts_with(ellipsis) || rest.size() == ellipsis.size()) return;
    // True when only spaces, or nothing, come before the ellipsis.
    const bool atStart = shown.find_first_not_of(" ") == common;
    truncation_.push_back(findingOn(
        node, "truncated-start",
        "the text shows " + inQuotes(shown) + ": the ellipsis stands for characters at its " +
            (atStart ? "start" : "middle") + " and " + inQuotes(rest.substr(ellipsis.size())) +
            ", its end, is kept, so " + inQuotes(full) + " reads from where it was cut"));
  }

  const Surface& surface_;
  // From the root down to the parent of the node being checked. These point into the surface's
  // trees, which must outlive the checker.
  std::vector<const layout::LaidOutNode*> ancestors_;
  const layout::LaidOutNode* firstDigits_ = nullptr;
  int firstSystem_ = kNoDigits;
  std::optional<SurfaceFinding> digits_;
  std::vector<SurfaceFinding> alignment_;
  std::vector<SurfaceFinding> truncation_;
};

}  // namespace

bool wrapsOneView(const layout::LaidOutNode& node) {
  constexpr std::string_view kWrappers[] = {"Background", "Padding", "Frame", "FlexibleFrame"};
  // Both tests are needed: a frame or background with several children, or a stack with a single
  // child, still counts as a container.
  return node.children.size() == 1 &&
         std::find(std::begin(kWrappers), std::end(kWrappers), node.kind) != std::end(kWrappers);
}

std::vector<SurfaceFinding> directionFindings(const Surface& surface) {
  return Checker(surface).run();
}

}  // namespace host
