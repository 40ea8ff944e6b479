/*
 * Renders the widget for a range of leave balances and checks the text, colour, font and position
 * of the number and its caption. The first suite runs each balance through every variant. The
 * second takes one small variant and balances too wide for it, to check how the number shrinks and
 * when it is cut. Nodes are looked up by their requested text, so what was really drawn is checked
 * separately through shownText.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "home/views/palette.hpp"
#include "tests/home/views/widget_rendering.hpp"

namespace toval::views_test {
namespace {

// Allowance for rounding in computed positions and scales; colours and font sizes are compared
// exactly.
constexpr double tolerance = 1e-6;
constexpr const char* caption = "رصيد الإجازة";

// The stored balance and the signed-out flag are set apart, so a case can hold a balance of 5 and
// still expect a dash.
struct BalanceCase {
  std::string name;
  std::optional<std::int64_t> leaveRemaining;
  bool signedOut;
  std::string shown;
};

class LeaveNumbersTest : public testing::TestWithParam<BalanceCase> {};

TEST_P(LeaveNumbersTest, ShowsTheBalanceInTheNumberStyleAboveItsCaption) {
  const BalanceCase& c = GetParam();
  for (const Variant& variant : everyVariant()) {
    SCOPED_TRACE(nameOf(variant));
    const RenderedWidget widget =
        renderWidget(entryWith(c.leaveRemaining, "none", std::nullopt, c.signedOut), variant);
    SCOPED_TRACE(describe(widget.root));

    // Found by the text the case expects, so a dash drawn in place of 0 leaves no node and stops
    // the test here.
    const auto* number = textNode(widget.root, c.shown);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->text->shownText, c.shown);
    // The light scheme expects a fixed blue, while the dark scheme expects whatever the primary
    // colour resolves to.
    const foundation::RGBA expectedColor = variant.scheme == ui::ColorScheme::dark
                                               ? ui::Color::primary().resolve(variant.scheme)
                                               : sRGB(43, 71, 119);
    EXPECT_EQ(number->text->color, expectedColor);
    EXPECT_EQ(number->text->font.size, 34) << "the large title at the default text size";
    EXPECT_EQ(number->text->font.weight, ui::Font::Weight::bold);
    EXPECT_EQ(number->text->font.design, ui::Font::Design::rounded);
    EXPECT_EQ(number->text->request.lineLimit, 1);
    EXPECT_EQ(number->text->request.minimumScaleFactor, 0.6);

    const auto* captionText = textNode(widget.root, caption);
    ASSERT_NE(captionText, nullptr);
    // The caption's top edge meets the number's bottom edge.
    EXPECT_NEAR(captionText->frame.minY(), number->frame.maxY(), tolerance) << "no gap";
    EXPECT_NEAR(captionText->frame.maxX(), number->frame.maxX(), tolerance) << "right aligned";
    // The hierarchical secondary style: the primary colour made fainter, not Color.secondary.
    const foundation::RGBA primary = ui::Color::primary().resolve(variant.scheme);
    const foundation::RGBA captionColor = captionText->text->color;
    EXPECT_NE(captionColor, ui::Color::secondary().resolve(variant.scheme));
    // Alpha is set to 1 before comparing, so this checks the hue alone; the next line checks that
    // the caption is fainter.
    EXPECT_EQ((foundation::RGBA{captionColor.red, captionColor.green, captionColor.blue, 1}),
              primary);
    EXPECT_LT(captionColor.alpha, 1.0);
  }
}

// The names become part of gtest's test names, which must be unique and may not hold spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Balances, LeaveNumbersTest,
    testing::Values(BalanceCase{"Fourteen", 14, false, "14"},
                    BalanceCase{"ZeroIsADigitNotADash", 0, false, "0"},
                    BalanceCase{"NegativeHasAHyphenMinus", -2, false, "-2"},
                    BalanceCase{"AbsentIsADash", std::nullopt, false, "\u2014"},
                    BalanceCase{"SignedOutHidesAStoredBalance", 5, true, "\u2014"},
                    BalanceCase{"SignedOutWithoutBalance", std::nullopt, true, "\u2014"},
                    BalanceCase{"SignedOutHidesZero", 0, true, "\u2014"}),
    [](const auto& param) { return param.param.name; });

// The small column offers the number the content width, 126 points on 17.0; a digit of the bold
// large title measures about 19.5 points, so seven digits need to shrink and nineteen cannot fit.
const Variant smallVariant{ui::WidgetFamily::systemSmall, ui::ColorScheme::light, system17_0};

// Width the same text would take with no limit and no shrinking. The request is copied, so the
// laid-out node keeps its own limits.
double idealWidth(const layout::LaidOutNode& textNode) {
  text::TextRequest request = textNode.text->request;
  request.maxWidth = std::nullopt;
  request.minimumScaleFactor = 1.0;
  return pangoMeasurer().measure(request).size.width;
}

TEST(LeaveNumbersFittingTest, AWideBalanceShrinksOnOneLineBeforeItIsCut) {
  const auto content = contentBounds(smallVariant);
  struct Case {
    std::string name;
    std::int64_t balance;
    bool truncated;
  };
  // Seven digits need about 136.5 points, so a scale near 0.92 fits them into 126. The smallest
  // int64_t has nineteen digits and a sign; the digits alone take about 222 points even at 0.6, so
  // it must be cut.
  for (const Case& c :
       {Case{"shrinks to fit", 1234567, false},
        Case{"shrinks to the limit, then cut", std::numeric_limits<std::int64_t>::min(), true}}) {
    SCOPED_TRACE(c.name);
    const RenderedWidget widget =
        renderWidget(entryWith(c.balance, "none", std::nullopt, false), smallVariant);
    const std::string digits = std::to_string(c.balance);
    const auto* number = textNode(widget.root, digits);
    ASSERT_NE(number, nullptr) << describe(widget.root);
    // Guards the case itself: if the number fitted at full size, the checks on shrinking would say
    // nothing.
    ASSERT_GT(idealWidth(*number), content.width()) << "the case must not fit at full size";

    EXPECT_LE(number->frame.width(), content.width() + tolerance);
    EXPECT_LE(number->frame.height(), 41 + tolerance) << "one line, never wrapped";
    // Both cases must shrink, but never below the 0.6 the number asks for as its minimum.
    EXPECT_GE(number->text->scale, 0.6 - tolerance);
    EXPECT_LT(number->text->scale, 1.0);
    if (c.truncated) {
      // Cutting is expected only once the scale has reached its limit, and the cut text must end
      // in an ellipsis.
      EXPECT_NEAR(number->text->scale, 0.6, tolerance);
      EXPECT_NE(number->text->shownText, digits);
      EXPECT_TRUE(number->text->shownText.ends_with("\u2026")) << number->text->shownText;
    } else {
      EXPECT_EQ(number->text->shownText, digits);
    }
  }
}

}  // namespace
}  // namespace toval::views_test
