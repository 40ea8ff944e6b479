/*
 * Checks the attendance activity's Dynamic Island as a host draws it. The tests build the
 * presentations once from an encoded state record, then lay out one region at a time in its placed
 * frame with the real text measurer. They look up nodes by kind or shown text and compare sizes,
 * fonts, colours and accessibility labels. Time comes from the environment passed in, not from the
 * clock, so results are repeatable.
 */
#include "activity/attendance_live_activity_widget.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "home/views/palette.hpp"
#include "platform/ui/accessibility.hpp"
#include "platform/widgetkit/widget.hpp"
#include "tests/activity/laid_out_activity.hpp"

namespace toval {
namespace {

using namespace toval::testing;

// Slack for frames, which come out of floating-point layout; font sizes and colours are compared
// exactly.
constexpr double tolerance = 0.01;
const foundation::RGBA white{1, 1, 1, 1};
// The literal must parse: the optional is dereferenced unchecked during static initialisation.
const foundation::Date checkIn = *foundation::Date::fromISO8601("2026-03-01T05:02:00Z");

// An empty result means the view exposes nothing to assistive technology, which is how the badge
// test tells a decorative view from an announced one.
std::vector<std::string> accessibilityLabels(const ui::ResolvedView& resolved) {
  std::vector<std::string> labels;
  for (const auto& element : ui::accessibilityElements(resolved.root)) {
    labels.push_back(element.label);
  }
  return labels;
}

// Three regions must be present and the centre must be an empty optional, not an empty view. The
// ASSERTs come before each dereference, since a missing region would otherwise be read through an
// empty optional.
TEST(AttendanceLiveActivityWidgetTest, DescribesItsAttributesAndOnlyThreeExpandedRegions) {
  // As the widget bundle hands it to the host.
  const widgetkit::WidgetDescription described =
      widgetkit::describe(AttendanceLiveActivityWidget{});
  // get_if gives nullptr if the widget is described as a static one instead of an activity.
  const auto* description = std::get_if<widgetkit::ActivityWidgetDescription>(&described);
  ASSERT_NE(description, nullptr);
  EXPECT_EQ(description->attributesType, "TovalAttendanceAttributes");
  ASSERT_TRUE(description->stateRecordAt);
  // An exact text match: the instant is written as a bare number of seconds, with no fraction or
  // exponent and no spaces in the record.
  EXPECT_EQ(description->stateRecordAt(foundation::Date(756000000)),
            R"({"checkInDate":756000000})");

  const auto presentations = presentationsAt(checkIn);
  ASSERT_TRUE(presentations.expandedLeading.has_value());
  ASSERT_TRUE(presentations.expandedTrailing.has_value());
  ASSERT_TRUE(presentations.expandedBottom.has_value());
  EXPECT_FALSE(presentations.expandedCenter.has_value());
  EXPECT_EQ(presentations.expandedLeading->priority, 0);
  EXPECT_EQ(presentations.expandedTrailing->priority, 0);
  EXPECT_EQ(presentations.expandedBottom->priority, 0);
}

// Runs in both layout directions, because the host places the leading region by direction while
// the badge itself must not change.
TEST(AttendanceLiveActivityWidgetTest, ExpandedBadgeIsAThirtyPointDiscNobodyAnnounces) {
  const auto presentations = presentationsAt(checkIn);
  for (const auto direction :
       {ui::LayoutDirection::leftToRight, ui::LayoutDirection::rightToLeft}) {
    const LaidOut leading = layOutExpanded(presentations, host::ActivityRegion::leading,
                                           environment(checkIn, direction));
    const auto circles = nodesOfKind(leading.root, "Circle");
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_NEAR(circles.front()->frame.width(), 30, tolerance);
    EXPECT_NEAR(circles.front()->frame.height(), 30, tolerance);
    // textShowing returns nullptr for several matches as well as for none, so a non-null result
    // also proves the letter appears once.
    const auto* letter = textShowing(leading.root, "ت");
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(letter->text->font.size, 15);
    EXPECT_EQ(letter->text->font.weight, ui::Font::Weight::bold);
    EXPECT_EQ(letter->text->color, white);
    EXPECT_TRUE(accessibilityLabels(leading.resolved).empty());
  }
}

// Each timer is tried at a short and at its widest text. 72000 seconds is 20 hours, shown as
// 20:00:00, the longest string the timer reaches; it must still fit the 72 or 46 point box, with
// its font size unchanged.
TEST(AttendanceLiveActivityWidgetTest, TimersStayInsideTheirBoxes) {
  struct Case {
    const char* label;
    bool expanded;  // else compact trailing
    double secondsSinceCheckIn;
    const char* shown;
    double maximumWidth;
    double fontSize;
    ui::Font::Weight weight;
    foundation::RGBA color;
  };
  // rgba resolves in the light scheme unless told otherwise, while the island is drawn dark, so
  // these comparisons also need the mint to be the same colour in both.
  const foundation::RGBA mint = rgba(brandMint());
  const Case cases[] = {
      {"expanded, short", true, 59, "0:59", 72, 20, ui::Font::Weight::bold, mint},
      {"expanded, widest", true, 72000, "20:00:00", 72, 20, ui::Font::Weight::bold, mint},
      {"compact, short", false, 59, "0:59", 46, 11, ui::Font::Weight::semibold, white},
      {"compact, widest", false, 72000, "20:00:00", 46, 11, ui::Font::Weight::semibold, white},
  };
  const auto presentations = presentationsAt(checkIn);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The check-in stays fixed and the environment's now moves forward, so the same presentations
    // serve every case.
    const auto env = environment(checkIn.addingTimeInterval(c.secondsSinceCheckIn));
    const LaidOut laidOut =
        c.expanded ? layOutExpanded(presentations, host::ActivityRegion::trailing, env)
                   : layOutIsland(presentations, host::ActivityPresentation::compactTrailing, env);
    const auto texts = nodesOfKind(laidOut.root, "Text");
    ASSERT_EQ(texts.size(), 1u);
    // Must stay a reference into laidOut.root: parentOf finds the parent by comparing node
    // addresses, and a copy would never match.
    const auto& timer = *texts.front();
    EXPECT_EQ(timer.text->request.text, c.shown);
    const auto* box = parentOf(laidOut.root, timer);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->kind, "FlexibleFrame");
    // Only an upper bound, as the box may be narrower than its maximum; the midX check below then
    // requires the text to be centred in whatever width the box took.
    EXPECT_LE(box->frame.width(), c.maximumWidth + tolerance);
    EXPECT_LE(timer.frame.width(), c.maximumWidth + tolerance);
    EXPECT_NEAR(timer.frame.midX(), box->frame.midX(), tolerance);
    EXPECT_EQ(timer.text->font.size, c.fontSize);
    EXPECT_EQ(timer.text->font.weight, c.weight);
    EXPECT_EQ(timer.text->color, c.color);
  }
}

// The bottom line forces right to left on its own; the rest of the island follows the device. On
// a light device as on a dark one the island is drawn in the dark appearance.
TEST(AttendanceLiveActivityWidgetTest, ExpandedBottomLineIsRightToLeftInTheSecondaryLevel) {
  const auto presentations = presentationsAt(checkIn);
  for (const auto scheme : {ui::ColorScheme::light, ui::ColorScheme::dark}) {
    for (const auto direction :
         {ui::LayoutDirection::leftToRight, ui::LayoutDirection::rightToLeft}) {
      const auto env = environment(checkIn, direction, scheme);
      const LaidOut bottom = layOutExpanded(presentations, host::ActivityRegion::bottom, env);
      const auto texts = nodesOfKind(bottom.root, "Text");
      ASSERT_EQ(texts.size(), 1u);
      // The layout direction is read from the resolved tree, so the laid-out text is traced back
      // to its resolved node by id.
      const auto* resolved = resolvedNode(bottom.resolved.root, texts.front()->id);
      ASSERT_NE(resolved, nullptr);
      EXPECT_EQ(resolved->layoutDirection, ui::LayoutDirection::rightToLeft);
      EXPECT_EQ(texts.front()->text->request.direction, text::Direction::rightToLeft);

      const auto island = drawnEnvironment(host::ActivityPresentation::expanded, env);
      // The expected colour is taken from a probe text given the hierarchical secondary style in
      // the island's environment, so no colour value is fixed here. The EXPECT_NE below tells this
      // level apart from Color::secondary, which is a different colour and would be an easy
      // mistake to make in the view.
      const auto secondaryLevel = ui::resolve(
          ui::Text::verbatim("x").foregroundStyle(ui::HierarchicalShapeStyle::secondary), island);
      const auto& color = texts.front()->text->color;
      EXPECT_EQ(color, std::get<ui::ResolvedText>(secondaryLevel.root.payload).color);
      EXPECT_NE(color, rgba(ui::Color::secondary(), island.colorScheme));
      EXPECT_EQ(texts.front()->text->font.size, 12);
      EXPECT_EQ(texts.front()->text->font.weight, ui::Font::Weight::regular);
    }
  }
  // The timer beside it takes the device's direction.
  for (const auto direction :
       {ui::LayoutDirection::leftToRight, ui::LayoutDirection::rightToLeft}) {
    // Resolving is enough here, without laying out, because the direction is already set on the
    // resolved root.
    const ui::ResolvedView trailing = ui::resolve(
        presentations.expandedTrailing->content,
        drawnEnvironment(host::ActivityPresentation::expanded, environment(checkIn, direction)));
    EXPECT_EQ(trailing.root.layoutDirection, direction);
  }
}

// Here the letter stands alone for the app, so it must be announced by the full name. The expanded
// badge draws the same letter but must expose no label at all.
TEST(AttendanceLiveActivityWidgetTest, CompactLeadingAndMinimalShowTheInitialAnnouncedByName) {
  struct Case {
    const char* label;
    host::ActivityPresentation presentation;
    double fontSize;
  };
  const auto presentations = presentationsAt(checkIn);
  const Case cases[] = {
      {"compact leading", host::ActivityPresentation::compactLeading, 17},
      {"minimal", host::ActivityPresentation::minimal, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const LaidOut laidOut = layOutIsland(presentations, c.presentation, environment(checkIn));
    const auto* letter = textShowing(laidOut.root, "ت");
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(letter->text->font.size, c.fontSize);
    EXPECT_EQ(letter->text->font.weight, ui::Font::Weight::bold);
    EXPECT_EQ(letter->text->color, rgba(brandMint()));
    // Compares the whole list, so a second element, such as the bare letter announced beside the
    // name, fails too.
    EXPECT_EQ(accessibilityLabels(laidOut.resolved), std::vector<std::string>{"توفال"});
  }
}

}  // namespace
}  // namespace toval
