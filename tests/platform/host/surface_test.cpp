/*
 * Checks that an activity is drawn in the colour scheme its presentation calls for, which need not
 * be the device's. A label in the primary colour serves as the probe: it is drawn through
 * drawActivity in a fixed world, and the colour on the laid-out text is compared with primary
 * resolved in the expected scheme. The rule in activityColorScheme is checked beside it, so the
 * rule and the drawing cannot drift apart unnoticed.
 */
#include "platform/host/surface.hpp"

#include <gtest/gtest.h>

#include "platform/ui/view.hpp"

namespace host {
namespace {

// Searches depth first, a node before its children, and returns a pointer into the tree passed in,
// so that tree must outlive the result. It is null when no node carries text.
const layout::LaidOutNode* firstText(const layout::LaidOutNode& node) {
  if (node.text) return &node;
  for (const auto& child : node.children) {
    if (const auto* found = firstText(child)) return found;
  }
  return nullptr;
}

// The views of every presentation in the scheme placement names, which view tests lay them out
// in: the island dark whatever the device's, the lock screen in the device's.
TEST(DrawActivity, DrawsEachPresentationInTheSchemePlacementNames) {
  const ui::View label = ui::Text::verbatim("x").foregroundColor(ui::Color::primary());
  const widgetkit::ActivityPresentations presentations{.lockScreen = label,
                                                       .expandedLeading = {{label}},
                                                       .compactLeading = label,
                                                       .compactTrailing = label,
                                                       .minimal = label};
  struct Case {
    ActivityPresentation presentation;
    ui::ColorScheme device;
    ui::ColorScheme drawn;
  };
  using enum ui::ColorScheme;
  // A light device tells the two rules apart, since there the lock screen stays light while the
  // island forms turn dark.
  const Case cases[] = {
      {ActivityPresentation::lockScreen, light, light},
      {ActivityPresentation::lockScreen, dark, dark},
      {ActivityPresentation::expanded, light, dark},
      {ActivityPresentation::compactLeading, light, dark},
      {ActivityPresentation::compactTrailing, light, dark},
      {ActivityPresentation::minimal, light, dark},
      {ActivityPresentation::minimal, dark, dark},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(nameOf(c.presentation)) + (c.device == dark ? " dark" : " light"));
    EXPECT_EQ(activityColorScheme(c.presentation, c.device), c.drawn);
    HostWorld world;
    // Locale, zone and clock are fixed so that the draw does not depend on the machine running the
    // test.
    world.locale = foundation::Locale::fromIdentifier("en_US");
    world.timeZone = foundation::TimeZone::fromIdentifier("UTC");
    world.fixedNow = foundation::Date(0);
    world.colorScheme = c.device;
    // The surface is kept in a local because the text found below points into its content.
    const Surface surface = drawActivity(presentations, c.presentation, world);
    ASSERT_EQ(surface.content.size(), 1u);
    const layout::LaidOutNode* text = firstText(surface.content.front());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text->color, ui::Color::primary().resolve(c.drawn));
  }
}

}  // namespace
}  // namespace host
