/*
 * Resolves view trees and checks which elements a screen reader would get, as labels in tree order
 * and, in one test, with the id of the node each stands for. The table covers trees that were
 * resolved but not laid out. The later tests add node ids, a predicate that says which nodes were
 * drawn, and a string table that translates labels. Labels, hiding and child behaviour are
 * modifiers, so the order in which they are chained decides several cases.
 */
#include "platform/ui/accessibility.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/string_table.hpp"

namespace ui {
namespace {

std::vector<std::string> labels(const std::vector<AccessibilityElement>& elements) {
  std::vector<std::string> out;
  for (const auto& element : elements) out.push_back(element.label);
  return out;
}

// The resolved tree is a temporary that lasts until the return statement has finished; labels
// copies the strings out, so the result does not depend on it.
std::vector<std::string> labelsOf(const View& view, const EnvironmentValues& env = {}) {
  return labels(accessibilityElements(resolve(view, env).root));
}

struct AccessibilityCase {
  std::string name;
  View view;
  std::vector<std::string> expected;
};

TEST(AccessibilityTest, ElementsInReadingOrder) {
  using B = AccessibilityChildBehavior;
  // Builds a horizontal stack from however many views a case needs, so that the table shows the
  // children and not the options.
  const auto row = [](auto... children) { return HStack(HStackOptions{}, children...); };
  // Hiding beats a label, and an outer accessibilityHidden(false) does not bring a hidden view
  // back. Combining joins the labels below with ", " and skips shapes, hidden children and empty
  // texts: "", "a", "" gives "a", with no stray separators. If nothing is left to join, there is
  // no element at all, not one with an empty label.
  const std::vector<AccessibilityCase> cases = {
      {"each text is an element", row(Text("a"), Circle(), Divider(), Text("b")), {"a", "b"}},
      {"a label replaces the text", Text("a").accessibilityLabel("b"), {"b"}},
      {"a label replaces a whole subtree",
       row(Text("a"), Text("b")).accessibilityLabel("ab"),
       {"ab"}},
      {"the outer label wins",
       Text("a").accessibilityLabel("inner").accessibilityLabel("outer"),
       {"outer"}},
      {"a hidden subtree is skipped",
       row(row(Text("a"), Text("b")).accessibilityHidden(true), Text("c")),
       {"c"}},
      {"hidden is kept by an outer false",
       Text("a").accessibilityHidden(true).accessibilityHidden(false),
       {}},
      {"hidden wins over a label", Text("a").accessibilityLabel("b").accessibilityHidden(true), {}},
      {"combine joins the texts below",
       row(Text("a"), Circle(), VStack(VStackOptions{}, Text("b"), Text("c")))
           .accessibilityElement(B::combine),
       {"a, b, c"}},
      {"combine leaves hidden children out",
       row(Text("a"), Text("b").accessibilityHidden(true), Text("c"))
           .accessibilityElement(B::combine),
       {"a, c"}},
      {"combine takes inner labels",
       row(Text("a").accessibilityLabel("x"), Text("b")).accessibilityElement(B::combine),
       {"x, b"}},
      {"a label on a combined element replaces it",
       row(Text("a"), Text("b")).accessibilityElement(B::combine).accessibilityLabel("all"),
       {"all"}},
      {"combine of nothing is nothing",
       row(Circle(), Spacer()).accessibilityElement(B::combine),
       {}},
      {"nested combine",
       row(row(Text("a"), Text("b")).accessibilityElement(B::combine), Text("c"))
           .accessibilityElement(B::combine),
       {"a, b, c"}},
      {"ignore without a label is nothing", row(Text("a"), Text("b")).accessibilityElement(), {}},
      {"ignore with a label is the label",
       row(Text("a"), Text("b")).accessibilityElement(B::ignore).accessibilityLabel("l"),
       {"l"}},
      {"contain keeps the children apart",
       row(Text("a"), Text("b")).accessibilityElement(B::contain),
       {"a", "b"}},
      {"empty texts say nothing",
       row(Text::verbatim(""), Text("a"), Text::verbatim("")).accessibilityElement(B::combine),
       {"a"}},
      {"right to left keeps tree order",
       row(Text("first"), Text("second"))
           .environment(&EnvironmentValues::layoutDirection, LayoutDirection::rightToLeft),
       {"first", "second"}},
      {"a fitting view not laid out counts its first candidate",
       ViewThatFits(AxisSet::horizontal, Text("long"), Text("short")),
       {"long"}},
      {"texts are untruncated", Text("a long line").lineLimit(1), {"a long line"}},
  };
  for (const auto& c : cases) EXPECT_EQ(labelsOf(c.view), c.expected) << c.name;
}

TEST(AccessibilityTest, ElementsNameTheirNodes) {
  // The combine modifier is written after padding, so the combined element carries the id of the
  // padding node, 2, and not that of the stack inside it, 3.
  const ResolvedView view =
      resolve(HStack(HStackOptions{}, Text("a"),
                     VStack(VStackOptions{}, Text("b"), Text("c"))
                         .padding(2)
                         .accessibilityElement(AccessibilityChildBehavior::combine)),
              {});
  // HStack#0, Text#1, Padding#2 (the combined element), VStack#3, Text#4, Text#5.
  EXPECT_EQ(accessibilityElements(view.root),
            (std::vector<AccessibilityElement>{{"a", 1}, {"b, c", 2}}));
}

TEST(AccessibilityTest, LaidOutTreesCountOnlyWhatWasDrawn) {
  const ResolvedView view =
      resolve(VStack(VStackOptions{}, Text("title"),
                     ViewThatFits(AxisSet::horizontal, Text("long"), Text("short")))
                  .accessibilityElement(AccessibilityChildBehavior::combine),
              {});
  // VStack#0, Text#1, ViewThatFits#2, Text#3 (long), Text#4 (short).
  const auto drawnExcept = [](int skipped) { return [skipped](int id) { return id != skipped; }; };
  // Only one candidate of a ViewThatFits is drawn, so the predicate leaves out the other. Skipping
  // id 3, the long text, makes the combined label "title, short".
  EXPECT_EQ(labels(accessibilityElements(view.root, drawnExcept(3))),
            (std::vector<std::string>{"title, short"}));
  EXPECT_EQ(labels(accessibilityElements(view.root, drawnExcept(4))),
            (std::vector<std::string>{"title, long"}));
  // Id 0 is the stack that carries the combined element. When it was not drawn, its texts are not
  // reported either.
  EXPECT_EQ(labels(accessibilityElements(view.root, drawnExcept(0))), std::vector<std::string>{});
}

TEST(AccessibilityTest, LabelsAreLocalized) {
  EnvironmentValues env;
  env.stringTable = std::make_shared<const StringTable>(
      std::map<std::string, std::string>{{"badge", "شارة"}, {"left %@", "متبقي %@"}});
  EXPECT_EQ(labelsOf(Circle().accessibilityLabel("badge"), env), std::vector<std::string>{"شارة"});
  // The formatted key is looked up as "left %@", and the argument then takes the place of %@ in
  // the translation.
  EXPECT_EQ(labelsOf(Circle().accessibilityLabel(LocalizedStringKey::formatted("left ", "3")), env),
            std::vector<std::string>{"متبقي 3"});
  // A key without an entry is used as the label itself.
  EXPECT_EQ(labelsOf(Circle().accessibilityLabel("other"), env), std::vector<std::string>{"other"});
}

}  // namespace
}  // namespace ui
