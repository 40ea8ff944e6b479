/*
 * Checks where each part of the widget's content lands and what text, font and colour it gets, in
 * the medium row and the small column. Each test builds an entry, renders it through renderWidget,
 * finds nodes by kind or by requested text, and compares their frames with contentBounds. Expected
 * line texts come from attendanceLine itself, so these tests judge placement and choice of form
 * rather than wording. The last suite first measures both candidate forms, then checks that the
 * small column picked the one those widths call for.
 */
#include <gtest/gtest.h>

#include "home/data/attendance_line.hpp"
#include "home/views/palette.hpp"
#include "platform/layout/layout.hpp"
#include "tests/home/views/widget_rendering.hpp"

namespace toval::views_test {
namespace {

// Frames are sums and differences of doubles, so edges are compared within this margin instead of
// exactly.
constexpr double tolerance = 1e-6;
constexpr const char* hint = "اضغط لتسجيل الحضور";

// One family across both schemes and both system versions, which makes four variants.
std::vector<Variant> variantsOf(ui::WidgetFamily family) {
  std::vector<Variant> variants;
  for (const Variant& variant : everyVariant()) {
    if (variant.family == family) variants.push_back(variant);
  }
  return variants;
}

std::string fullLine(const TovalEntry& entry) {
  return attendanceLine(entry).text.fallbackText();
}
std::string shortLine(const TovalEntry& entry) {
  return attendanceLine(entry).shortText.fallbackText();
}

// --- The medium row ---

class MediumRowTest : public testing::TestWithParam<Variant> {};

// Children are stored in reading order while the frames run right to left, so child 0 has the
// largest x.
TEST_P(MediumRowTest, LeaveColumnAtTheRightThenTheDividerThenTheStatusColumn) {
  const Variant variant = GetParam();
  const TovalEntry entry = entryWith(18, "in", "08:02", false);
  const RenderedWidget widget = renderWidget(entry, variant);
  SCOPED_TRACE(describe(widget.root));
  const foundation::Rect content = contentBounds(variant);

  const auto dividers = nodesOfKind(widget.root, "Divider");
  // Fatal, because the row is located as the parent of this one divider.
  ASSERT_EQ(dividers.size(), 1u);
  const auto* row = parentOf(widget.root, *dividers[0]);
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->kind, "HStack");
  ASSERT_EQ(row->children.size(), 3u);
  const auto& leaveColumn = row->children[0];
  const auto& divider = row->children[1];
  const auto& statusColumn = row->children[2];
  EXPECT_EQ(leaveColumn.kind, "VStack");
  EXPECT_EQ(statusColumn.kind, "FlexibleFrame");

  EXPECT_EQ(row->frame, content) << "the row fills the content area";
  // Walks leftwards from the right edge. With content ending at 300 and a leave column 70 wide,
  // that column starts at 230, the divider ends at 216, and the status column ends 14 points
  // before the divider starts.
  EXPECT_NEAR(leaveColumn.frame.maxX(), content.maxX(), tolerance);
  EXPECT_NEAR(divider.frame.maxX(), leaveColumn.frame.minX() - 14, tolerance);
  EXPECT_NEAR(divider.frame.width(), layout::dividerThickness, tolerance);
  EXPECT_NEAR(divider.frame.height(), content.height(), tolerance) << "a full-height rule";
  EXPECT_NEAR(statusColumn.frame.maxX(), divider.frame.minX() - 14, tolerance);
  EXPECT_NEAR(statusColumn.frame.minX(), content.minX(), tolerance) << "takes the rest";

  // The leave column is as wide as its numbers and centres them vertically.
  const auto* number = textNode(widget.root, "18");
  const auto* caption = textNode(widget.root, "رصيد الإجازة");
  ASSERT_TRUE(number && caption);
  // The wider of the number and the caption sets the column's width; any extra padding or
  // stretching would show up here.
  EXPECT_NEAR(leaveColumn.frame.width(), std::max(number->frame.width(), caption->frame.width()),
              tolerance);
  // The midpoint between the number's top and the caption's bottom is the centre of the pair,
  // whatever the spacing between them.
  EXPECT_NEAR((number->frame.minY() + caption->frame.maxY()) / 2, content.midY(), tolerance);

  // The status column: header at the top, the line and the hint at the bottom 6 points apart, every
  // row against its right edge.
  const auto* name = textNode(widget.root, "توفال");
  const auto* line = textNode(widget.root, fullLine(entry));
  const auto* tapHint = textNode(widget.root, hint);
  ASSERT_TRUE(name && line && tapHint);
  // The header has no text of its own to search for, so it is reached through the product name it
  // contains.
  const auto* header = parentOf(widget.root, *name);
  EXPECT_NEAR(header->frame.minY(), content.minY(), tolerance);
  EXPECT_NEAR(tapHint->frame.maxY(), content.maxY(), tolerance);
  EXPECT_NEAR(line->frame.maxY() + 6, tapHint->frame.minY(), tolerance);
  for (const auto* node : {header, line, tapHint}) {
    EXPECT_NEAR(node->frame.maxX(), statusColumn.frame.maxX(), tolerance);
  }
  // The row keeps the long form at any length and lets it wrap, as the next test shows.
  EXPECT_EQ(textNode(widget.root, shortLine(entry)), nullptr)
      << "medium never shows the short form";
}

TEST_P(MediumRowTest, ALongLineWrapsInsteadOfBeingCut) {
  const Variant variant = GetParam();
  const TovalEntry entry =
      entryWith(18, "in", "الثامنة وخمس دقائق صباحاً بتوقيت مكة المكرمة", false);
  const RenderedWidget widget = renderWidget(entry, variant);
  const auto* line = textNode(widget.root, fullLine(entry));
  ASSERT_NE(line, nullptr) << describe(widget.root);
  // The requested text stays whole even when a line is cut, so the shown text is what proves
  // nothing was dropped.
  EXPECT_EQ(line->text->shownText, fullLine(entry));
  // One line at this size is at most 20 points high, so a taller frame means the text wrapped.
  EXPECT_GT(line->frame.height(), 20 + tolerance) << "more than one subheadline line";
  // The size and weight must stay as they are for a short line: the row makes room by wrapping,
  // not by shrinking.
  EXPECT_EQ(line->text->font.size, 15);
  EXPECT_EQ(line->text->font.weight, ui::Font::Weight::semibold);
}

INSTANTIATE_TEST_SUITE_P(LightDarkOldNew, MediumRowTest,
                         testing::ValuesIn(variantsOf(ui::WidgetFamily::systemMedium)),
                         [](const auto& param) { return nameOf(param.param); });

// --- The small column ---

class SmallColumnTest : public testing::TestWithParam<Variant> {};

TEST_P(SmallColumnTest, HeaderAtTheTopBalanceAndLineAtTheBottomAllRightAligned) {
  const Variant variant = GetParam();
  // This state is one whose long form fits in the small column, so looking up the full line below
  // finds a node. An entry with a long time would show the short form and the lookup would return
  // null.
  const TovalEntry entry = entryWith(18, "none", std::nullopt, false);
  const RenderedWidget widget = renderWidget(entry, variant);
  SCOPED_TRACE(describe(widget.root));
  const foundation::Rect content = contentBounds(variant);

  const auto* name = textNode(widget.root, "توفال");
  const auto* number = textNode(widget.root, "18");
  const auto* caption = textNode(widget.root, "رصيد الإجازة");
  const auto* line = textNode(widget.root, fullLine(entry));
  ASSERT_TRUE(name && number && caption && line);
  const auto* header = parentOf(widget.root, *name);
  EXPECT_NEAR(header->frame.minY(), content.minY(), tolerance);
  EXPECT_NEAR(line->frame.maxY(), content.maxY(), tolerance);
  // The caption and the line are stacked from the bottom up: the line touches the content's lower
  // edge and the caption ends 4 points above it.
  EXPECT_NEAR(caption->frame.maxY() + 4, line->frame.minY(), tolerance);
  for (const auto* node : {header, number, caption, line}) {
    EXPECT_NEAR(node->frame.maxX(), content.maxX(), tolerance);
  }
  EXPECT_EQ(line->text->font.size, 12) << "caption";
  EXPECT_EQ(line->text->font.weight, ui::Font::Weight::semibold);
  // A limit of one line is what makes the choice between two forms necessary, since the line
  // cannot wrap here as it does in medium.
  EXPECT_EQ(line->text->request.lineLimit, 1);
}

INSTANTIATE_TEST_SUITE_P(LightDarkOldNew, SmallColumnTest,
                         testing::ValuesIn(variantsOf(ui::WidgetFamily::systemSmall)),
                         [](const auto& param) { return nameOf(param.param); });

// --- What every arrangement shows, by attendance state ---

struct LineCase {
  std::string name;
  TovalEntry entry;
  // Whether the line should take the brand green. Being signed out makes it false even when the
  // stored state is "in".
  bool positive;
};

// The first and last entries differ in the signed-out flag alone, which shows that it outweighs
// the attendance state.
const std::vector<LineCase> lineCases = {
    {"AtWork", entryWith(18, "in", "08:02", false), true},
    {"DayComplete", entryWith(18, "done", "17:00", false), true},
    {"NotYetCheckedIn", entryWith(18, "none", std::nullopt, false), false},
    {"SignedOutWhileAtWork", entryWith(18, "in", "08:02", true), false},
};

class AttendanceLineTest : public testing::TestWithParam<LineCase> {};

// The line shown, whichever form the small column chose.
const layout::LaidOutNode* lineNode(const RenderedWidget& widget, const TovalEntry& entry) {
  // Tries the long form first, then the short one. The result is null when neither was laid out,
  // which callers assert on.
  if (const auto* full = textNode(widget.root, fullLine(entry))) return full;
  return textNode(widget.root, shortLine(entry));
}

TEST_P(AttendanceLineTest, PositiveLinesTakeTheBrandGreenOfTheSchemeOthersSecondary) {
  const LineCase& c = GetParam();
  for (const Variant& variant : everyVariant()) {
    SCOPED_TRACE(nameOf(variant));
    const RenderedWidget widget = renderWidget(c.entry, variant);
    const auto* line = lineNode(widget, c.entry);
    ASSERT_NE(line, nullptr) << describe(widget.root);
    // Starts from the secondary colour and is replaced for positive lines alone. The green depends
    // on the scheme: (70, 211, 176) in dark and (15, 123, 99) in light.
    foundation::RGBA expected = ui::Color::secondary().resolve(variant.scheme);
    if (c.positive) {
      expected = variant.scheme == ui::ColorScheme::dark ? sRGB(70, 211, 176) : sRGB(15, 123, 99);
    }
    EXPECT_EQ(line->text->color, expected);
  }
}

// Runs every attendance state against every variant, because the hint depends on the family and
// not on whether the user has checked in.
TEST_P(AttendanceLineTest, TheTapHintIsAlwaysInMediumAndNeverInSmall) {
  const LineCase& c = GetParam();
  for (const Variant& variant : everyVariant()) {
    SCOPED_TRACE(nameOf(variant));
    const RenderedWidget widget = renderWidget(c.entry, variant);
    const auto* tapHint = textNode(widget.root, hint);
    if (variant.family == ui::WidgetFamily::systemMedium) {
      ASSERT_NE(tapHint, nullptr) << describe(widget.root);
      EXPECT_EQ(tapHint->text->shownText, hint);
      EXPECT_EQ(tapHint->text->font.size, 12);
      // The hierarchical secondary: distinct from the secondary colour a negative line takes.
      EXPECT_NE(tapHint->text->color, ui::Color::secondary().resolve(variant.scheme));
      // The caption serves as the reference for the hierarchical colour, so no channel values have
      // to be written down here.
      EXPECT_EQ(tapHint->text->color, textNode(widget.root, "رصيد الإجازة")->text->color);
    } else {
      EXPECT_EQ(tapHint, nullptr) << describe(widget.root);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(States, AttendanceLineTest, testing::ValuesIn(lineCases),
                         [](const auto& param) { return param.param.name; });

// --- The small column's choice between the two forms of the line ---

struct FittingCase {
  std::string name;
  std::string attState;
  std::optional<std::string> attTime;
  // The expected outcome. In the cut case neither form fits, so the short form is used and
  // truncated.
  enum Shown { longForm, shortForm, shortFormCut } shown;
};

class SmallLineFittingTest : public testing::TestWithParam<FittingCase> {};

// The ideal one-line widths of the two candidates, as the fitting view measures them.
std::pair<double, double> candidateWidths(const RenderedWidget& widget) {
  // Measures from the resolved tree, where both candidates are still present; the laid-out tree
  // holds the chosen one.
  const auto fitting = resolvedNodesOfKind(widget.resolved.root, "ViewThatFits");
  // A negative pair reports that there is not exactly one fitting view with two candidates. The
  // caller's check for a positive width turns that into a failure.
  if (fitting.size() != 1 || fitting[0]->children.size() != 2) return {-1, -1};
  const auto width = [](const ui::ResolvedNode& candidate) {
    // With neither dimension proposed, the text reports its natural size. The measurer is the one
    // renderWidget lays out with, so these widths can be compared with the laid-out content.
    return layout::sizeThatFits(candidate, std::nullopt, std::nullopt, pangoMeasurer()).width;
  };
  return {width(fitting[0]->children[0]), width(fitting[0]->children[1])};
}

TEST_P(SmallLineFittingTest, ShowsTheLongFormWhenItFitsOnOneLineElseTheShortForm) {
  const FittingCase& c = GetParam();
  const TovalEntry entry = entryWith(18, c.attState, c.attTime, false);
  const std::string full = fullLine(entry);
  const std::string brief = shortLine(entry);
  for (const Variant& variant : variantsOf(ui::WidgetFamily::systemSmall)) {
    SCOPED_TRACE(nameOf(variant));
    const RenderedWidget widget = renderWidget(entry, variant);
    SCOPED_TRACE(describe(widget.root));
    const double width = contentBounds(variant).width();

    // The cases are chosen with room to spare either way; check they still are.
    const auto [longWidth, shortWidth] = candidateWidths(widget);
    ASSERT_GT(shortWidth, 0) << "one fitting view of two candidates";
    // Confirms the premise of each case before judging the choice. If a font or device size
    // changed, the failure would point at an unsuitable sample text and not at the view.
    switch (c.shown) {
      case FittingCase::longForm:
        ASSERT_LE(longWidth, width);
        break;
      case FittingCase::shortForm:
        ASSERT_GT(longWidth, width);
        ASSERT_LE(shortWidth, width);
        break;
      case FittingCase::shortFormCut:
        // The short form alone is measured against the width here, because its overflow is what
        // forces the cut.
        ASSERT_GT(shortWidth, width);
        break;
    }

    const auto texts = nodesOfKind(widget.root, "Text");
    // Nodes are collected in tree order and the line is the column's last text, so it can be
    // picked without assuming which form was chosen.
    const auto* line = texts.empty() ? nullptr : texts.back();
    ASSERT_NE(line, nullptr);
    switch (c.shown) {
      case FittingCase::longForm:
        EXPECT_EQ(line->text->request.text, full);
        EXPECT_EQ(line->text->shownText, full);
        break;
      case FittingCase::shortForm:
        EXPECT_EQ(line->text->request.text, brief);
        EXPECT_EQ(line->text->shownText, brief);
        break;
      case FittingCase::shortFormCut:
        // The request must be the untouched short form: truncation changes what is shown, not what
        // was asked for.
        EXPECT_EQ(line->text->request.text, brief);
        EXPECT_TRUE(line->text->shownText.ends_with("\u2026")) << line->text->shownText;
        // The cut has to bring the line back inside the content width, since the natural width was
        // just asserted to exceed it.
        EXPECT_LE(line->frame.width(), width + tolerance);
        EXPECT_NEAR(line->frame.height(), 16, tolerance) << "one caption line";
        break;
    }
  }
}

// The samples run from shortest to longest: no time at all, a time with a day-part word that
// pushes out the long form, and a spelled-out time too long for either form.
INSTANTIATE_TEST_SUITE_P(
    Forms, SmallLineFittingTest,
    testing::Values(FittingCase{"NotYetCheckedInFits", "none", std::nullopt, FittingCase::longForm},
                    FittingCase{"AtWorkWithNoTimeFits", "in", std::nullopt, FittingCase::longForm},
                    FittingCase{"AtWorkWithALongTimeTakesTheShortForm", "in", "8:02 صباحاً",
                                FittingCase::shortForm},
                    FittingCase{"NeitherFitsSoTheShortFormIsCut", "in",
                                "الثامنة وخمس دقائق صباحاً بتوقيت مكة المكرمة",
                                FittingCase::shortFormCut}),
    [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace toval::views_test
