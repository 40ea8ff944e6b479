/*
 * Checks that a record reads the environment in force at its own place in the tree. Probe turns
 * two values into a text, resolve computes its body inside the matching scope, and texts collects
 * the strings in tree order for comparison. The later tests open scopes by hand to show that they
 * nest and restore, and that reading a value with no scope open aborts.
 */
#include "platform/ui/environment.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/resolved_view.hpp"
#include "platform/ui/view.hpp"

namespace ui {
namespace {

// Shows the two environment values product records read, as the body sees them.
struct Probe {
  // Each field names its value through a member pointer in the template argument, so the field
  // type alone tells which value get() fetches.
  Environment<&EnvironmentValues::colorScheme> colorScheme;
  Environment<&EnvironmentValues::widgetFamily> family;

  View body() const {
    const std::string scheme = colorScheme == ColorScheme::dark ? "dark" : "light";
    return Text::verbatim(scheme + " " + std::string(nameOf(family.get())));
  }
};

// A record whose body places a probe under its own write, so the probe is resolved inside it.
struct DarkWrapper {
  View body() const {
    return View(Probe{}).environment(&EnvironmentValues::colorScheme, ColorScheme::dark);
  }
};

// Walks in preorder, a node's own text before those of its children, so the results line up with
// the order in which the trees below are written.
std::vector<std::string> texts(const ResolvedNode& node) {
  std::vector<std::string> out;
  if (const auto* text = std::get_if<ResolvedText>(&node.payload)) out.push_back(text->string);
  for (const auto& child : node.children) {
    for (auto& string : texts(child)) out.push_back(std::move(string));
  }
  return out;
}

TEST(EnvironmentTest, RecordsReadTheValuesInForceAtTheirPlace) {
  const View tree = VStack(
      VStackOptions{}, Probe{},
      View(Probe{}).environment(&EnvironmentValues::colorScheme, ColorScheme::dark),
      View(Probe{}).environment(&EnvironmentValues::widgetFamily, WidgetFamily::systemMedium),
      // The inner write is nearer the probe and wins.
      View(Probe{})
          .environment(&EnvironmentValues::colorScheme, ColorScheme::light)
          .environment(&EnvironmentValues::colorScheme, ColorScheme::dark),
      VStack(VStackOptions{}, Probe{}, DarkWrapper{})
          .environment(&EnvironmentValues::widgetFamily, WidgetFamily::systemMedium));

  // The same tree, built once, resolved under two different hosts.
  EnvironmentValues light;
  EnvironmentValues dark;
  dark.colorScheme = ColorScheme::dark;
  dark.widgetFamily = WidgetFamily::accessoryInline;

  // The defaults are light and systemSmall. The last two strings come from the nested stack: both
  // probes inherit systemMedium from the write around it, and the second also gets dark from
  // DarkWrapper's own body.
  EXPECT_EQ(
      texts(resolve(tree, light).root),
      (std::vector<std::string>{"light systemSmall", "dark systemSmall", "light systemMedium",
                                "light systemSmall", "light systemMedium", "dark systemMedium"}));
  // Where a write names a value it beats the host, so the fourth probe stays light under a dark
  // host; values without a write follow the host.
  EXPECT_EQ(texts(resolve(tree, dark).root),
            (std::vector<std::string>{"dark accessoryInline", "dark accessoryInline",
                                      "dark systemMedium", "light accessoryInline",
                                      "dark systemMedium", "dark systemMedium"}));
}

TEST(EnvironmentTest, WritesReachOnlyTheirSubtree) {
  const View tree = HStack(
      HStackOptions{},
      View(Probe{}).environment(&EnvironmentValues::colorScheme, ColorScheme::dark), Probe{});
  EXPECT_EQ(texts(resolve(tree, {}).root),
            (std::vector<std::string>{"dark systemSmall", "light systemSmall"}));
}

TEST(EnvironmentTest, ScopesNestAndRestore) {
  EnvironmentValues outer;
  outer.colorScheme = ColorScheme::dark;
  EnvironmentValues inner;
  // Creating the field outside a scope is allowed, as it holds no value yet; the lookup happens in
  // get().
  const Environment<&EnvironmentValues::colorScheme> scheme;
  {
    const detail::EnvironmentScope outerScope(outer);
    {
      const detail::EnvironmentScope innerScope(inner);
      // The innermost scope wins, and leaving its block brings the outer one back.
      EXPECT_EQ(scheme.get(), ColorScheme::light);
    }
    EXPECT_EQ(scheme.get(), ColorScheme::dark);
    // A resolve inside a scope leaves it as it found it.
    resolve(Probe{}, inner);
    EXPECT_EQ(scheme.get(), ColorScheme::dark);
  }
  // EXPECT_DEATH runs the read in a child process, so the abort does not end the test run.
  EXPECT_DEATH((void)scheme.get(), "outside a body computation");
}

TEST(EnvironmentTest, ReadingOutsideABodyAborts) {
  const Probe probe;
  // The expected text is a regular expression, in which the three dots match any three characters,
  // including the literal dots of the message.
  EXPECT_DEATH((void)probe.colorScheme.get(), "broken invariant: an Environment<...> field");
  EXPECT_DEATH((void)probe.body(), "outside a body computation");
}

TEST(EnvironmentTest, FamilyNames) {
  EXPECT_EQ(nameOf(WidgetFamily::systemSmall), "systemSmall");
  EXPECT_EQ(nameOf(WidgetFamily::systemMedium), "systemMedium");
  EXPECT_EQ(nameOf(WidgetFamily::accessoryInline), "accessoryInline");
}

}  // namespace
}  // namespace ui
