/*
 * Checks what the widget's outermost view contributes around its content: its own padding and
 * filled background before 17.0, a declared container background from 17.0, row or column by
 * family, and a single accessibility element. The parameterised tests call renderWidget, which
 * resolves the view under a given system version and lays it out, then compare frames with
 * widgetSize, layoutBounds and contentBounds. The version and family dispatch tests stop at the
 * resolved tree, since no frame matters to them. The system version is process-wide state, so
 * whatever changes it has to put 17.0 back.
 */
#include "home/views/toval_widget_container.hpp"

#include <gtest/gtest.h>

#include "home/data/attendance_line.hpp"
#include "platform/layout/layout.hpp"
#include "tests/home/views/widget_rendering.hpp"

namespace toval::views_test {
namespace {

// Matches the version exactly, leaving two families times two schemes, so four variants. A version
// that everyVariant does not produce gives an empty list and no test instances.
std::vector<Variant> variantsOn(foundation::OperatingSystemVersion os) {
  std::vector<Variant> variants;
  for (const Variant& variant : everyVariant()) {
    if (variant.os == os) variants.push_back(variant);
  }
  return variants;
}

// Resolves the dynamic colour for one scheme, because the rendered fill it is compared with is
// already a concrete colour.
foundation::RGBA systemBackground(ui::ColorScheme scheme) {
  return ui::Color(ui::UIColor::systemBackgroundColor()).resolve(scheme);
}

// --- Before 17.0: the container pads and fills the widget itself ---

class BeforeSystem17Test : public testing::TestWithParam<Variant> {};

TEST_P(BeforeSystem17Test, ContentIsInsetTwelveOverABackgroundFillingTheWidget) {
  const Variant variant = GetParam();
  const RenderedWidget widget = renderWidget(entryWith(18, "in", "08:02", false), variant);
  SCOPED_TRACE(describe(widget.root));
  // The frame is expected to start at the widget's own origin: on this version nothing outside the
  // view takes a margin.
  const foundation::Rect whole{{0, 0}, widgetSize(variant.family)};

  EXPECT_FALSE(widget.resolved.containerBackground.has_value());
  // Ignoring the safe area on every edge is what lets the colour reach the widget's edges where a
  // host reserves one.
  const auto* resolvedBackground =
      std::get_if<ui::ResolvedBackground>(&widget.resolved.root.payload);
  // Fatal, because the pointer is dereferenced on the next line.
  ASSERT_NE(resolvedBackground, nullptr);
  EXPECT_EQ(resolvedBackground->ignoresSafeAreaEdges, ui::EdgeSet::all);

  const auto& background = widget.root;
  ASSERT_EQ(background.kind, "Background");
  EXPECT_EQ(background.frame, whole);
  ASSERT_TRUE(background.fill.has_value());
  EXPECT_EQ(*background.fill, layout::Fill(systemBackground(variant.scheme)));

  ASSERT_EQ(background.children.size(), 1u);
  const auto& padding = background.children[0];
  ASSERT_EQ(padding.kind, "Padding");
  EXPECT_EQ(padding.frame, whole);
  ASSERT_EQ(padding.children.size(), 1u);
  // Twelve points on each side take 24 off both dimensions: a 170 by 170 widget would leave 146 by
  // 146 at (12, 12).
  const foundation::Rect inset{{12, 12}, {whole.width() - 24, whole.height() - 24}};
  EXPECT_EQ(padding.children[0].frame, inset);
  // Ties the contentBounds helper to the frame really laid out; the layout and header tests rely
  // on that helper for their expected edges.
  EXPECT_EQ(contentBounds(variant), inset);
}

INSTANTIATE_TEST_SUITE_P(Version16_4, BeforeSystem17Test, testing::ValuesIn(variantsOn(system16_4)),
                         [](const auto& param) { return nameOf(param.param); });

// --- From 17.0: the host draws the background and adds its margins ---

class FromSystem17Test : public testing::TestWithParam<Variant> {};

TEST_P(FromSystem17Test, SetsTheContainerBackgroundAndAddsNoPaddingOrBackgroundOfItsOwn) {
  const Variant variant = GetParam();
  const RenderedWidget widget = renderWidget(entryWith(18, "in", "08:02", false), variant);
  SCOPED_TRACE(describe(widget.root));

  ASSERT_TRUE(widget.resolved.containerBackground.has_value());
  // The background is held beside the root in the resolved view, not as a node of the tree, so it
  // is examined here without any layout.
  const auto& container = *widget.resolved.containerBackground;
  EXPECT_EQ(container.alignment, ui::Alignment::center);
  ASSERT_NE(container.content, nullptr);
  EXPECT_EQ(container.content->kindName(), "Rectangle");
  const auto* fill = std::get_if<ui::ResolvedRectangle>(&container.content->payload);
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(fill->fill, ui::ResolvedStyle(systemBackground(variant.scheme)));

  // Searches the whole tree rather than the root alone, so padding or a background added deeper in
  // the content also fails.
  for (const char* kind : {"Padding", "Background"}) {
    EXPECT_TRUE(resolvedNodesOfKind(widget.resolved.root, kind).empty()) << kind;
  }
  // Laid out inside the host's 16-point margins, the content takes all of that area.
  EXPECT_EQ(widget.root.frame, layoutBounds(variant));
}

INSTANTIATE_TEST_SUITE_P(Version17_0, FromSystem17Test, testing::ValuesIn(variantsOn(system17_0)),
                         [](const auto& param) { return nameOf(param.param); });

// Probes both sides of the boundary: 16.9.9 must still take the old path and 17.0.0 the new one,
// with later versions following it.
TEST(ContainerVersionTest, TheContainerBackgroundStartsExactlyAt17) {
  struct Case {
    foundation::OperatingSystemVersion os;
    bool containerBackground;
  };
  for (const Case& c : {Case{{16, 2, 0}, false}, Case{{16, 9, 9}, false}, Case{{17, 0, 0}, true},
                        Case{{17, 0, 1}, true}, Case{{18, 2, 0}, true}}) {
    SCOPED_TRACE(c.os.string());
    // Set just before resolving and restored straight after. Without the restore, a later test
    // that resolves without choosing a version, such as the family dispatch test, would inherit
    // this case's version.
    foundation::ProcessInfo::setOperatingSystemVersion(c.os);
    const ui::ResolvedView resolved =
        ui::resolve(TovalWidgetContainer{.entry = entryWith(18, "none", std::nullopt, false)},
                    deviceEnvironment(ui::WidgetFamily::systemSmall, ui::ColorScheme::light));
    foundation::ProcessInfo::setOperatingSystemVersion(system17_0);
    EXPECT_EQ(resolved.containerBackground.has_value(), c.containerBackground);
    // The two backgrounds exclude each other: at 16.9.9 the root is a Background and no container
    // background is set, at 17.0.0 the reverse.
    EXPECT_EQ(resolved.root.kindName() == "Background", !c.containerBackground);
  }
}

// --- Family dispatch ---

TEST(FamilyDispatchTest, OnlyMediumGetsTheRowEveryOtherFamilyTheColumn) {
  struct Case {
    ui::WidgetFamily family;
    bool isMedium;
  };
  // The large and accessory families are not in everyVariant; they are here to show that the
  // column is the fallback and not a match on small.
  for (const Case& c :
       {Case{ui::WidgetFamily::systemSmall, false}, Case{ui::WidgetFamily::systemMedium, true},
        Case{ui::WidgetFamily::systemLarge, false},
        Case{ui::WidgetFamily::accessoryRectangular, false}}) {
    SCOPED_TRACE(std::string(ui::nameOf(c.family)));
    const ui::ResolvedView resolved =
        ui::resolve(TovalWidgetContainer{.entry = entryWith(18, "in", "08:02", false)},
                    deviceEnvironment(c.family, ui::ColorScheme::light));
    // A divider marks the row and a fitting view marks the column, so each arrangement is
    // recognised by one node kind and by the absence of the other.
    EXPECT_EQ(resolvedNodesOfKind(resolved.root, "Divider").size(), c.isMedium ? 1u : 0u);
    EXPECT_EQ(resolvedNodesOfKind(resolved.root, "ViewThatFits").size(), c.isMedium ? 0u : 1u);
  }
}

// --- Accessibility: one element for the whole widget ---

struct SpokenCase {
  std::string name;
  TovalEntry entry;
  // What should be spoken for the balance, which differs from the stored number when signed out: a
  // stored 7 is expected as a dash.
  std::string balance;
};

class WidgetAccessibilityTest : public testing::TestWithParam<SpokenCase> {};

TEST_P(WidgetAccessibilityTest, IsOneElementSayingNameBalanceCaptionAndLineButNotTheBadge) {
  const SpokenCase& c = GetParam();
  const AttendanceLine line = attendanceLine(c.entry);
  for (const Variant& variant : everyVariant()) {
    SCOPED_TRACE(nameOf(variant));
    const RenderedWidget widget = renderWidget(c.entry, variant);
    const auto elements = widget.accessibility();
    ASSERT_EQ(elements.size(), 1u);

    // Reading order is the order of the tree: in medium the leave column comes first.
    const std::string caption = "رصيد الإجازة";
    std::string expected;
    if (variant.family == ui::WidgetFamily::systemMedium) {
      expected = c.balance + ", " + caption + ", توفال, " + line.text.fallbackText() +
                 ", اضغط لتسجيل الحضور";
    } else {
      // The small column may have settled on either form of the line, and the label must follow
      // the one laid out. The long form is looked up first; if it is absent, the short form is
      // expected.
      const auto* shownLine = textNode(widget.root, line.text.fallbackText());
      const std::string spokenLine =
          shownLine ? line.text.fallbackText() : line.shortText.fallbackText();
      expected = "توفال, " + c.balance + ", " + caption + ", " + spokenLine;
    }
    EXPECT_EQ(elements[0].label, expected);

    // The element stands for the whole widget view, inside the container's padding if any.
    const auto* node = layout::findNode(widget.root, elements[0].nodeId);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->frame, contentBounds(variant));
  }
}

// The long time makes the small column fall back to the short form, so both branches of the
// expected label are used. The same case covers a negative balance.
INSTANTIATE_TEST_SUITE_P(
    Entries, WidgetAccessibilityTest,
    testing::Values(SpokenCase{"AtWork", entryWith(18, "in", "08:02", false), "18"},
                    SpokenCase{"SignedOut", entryWith(7, "done", std::nullopt, true), "\u2014"},
                    SpokenCase{"AtWorkLongTime", entryWith(-2, "in", "8:02 صباحاً", false), "-2"}),
    [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace toval::views_test
