// Texts: what is measured, truncation, shrinking, wrapping; fitting views choose among texts.

#include <gtest/gtest.h>

#include "tests/platform/layout/layout_cases.hpp"

namespace layout::testing {
namespace {

using ui::Text;

constexpr Size surface{200, 100};
constexpr auto bothDirections = {ui::LayoutDirection::leftToRight,
                                 ui::LayoutDirection::rightToLeft};

// Checks the shown string and the scale besides the frame, so it runs its own loop over both
// directions instead of using expectGeometry.
TEST(TextLayout, TruncatesShrinksAndWraps) {
  struct Case {
    const char* name;
    ui::View view;
    // Preorder index of the text node: 0 when the text is the root, 1 when a frame wraps it.
    int id;
    Rect leftToRight;
    // The text as displayed, including the ellipsis when it was cut.
    std::string shown;
    double scale;
  };
  const Case cases[] = {
      {"wraps onto two lines with no line limit", Text::verbatim(xs(50)), 0, rect(1, 28, 198, 44),
       xs(50), 1},
      {"one line: truncated with an ellipsis", Text::verbatim(xs(50)).lineLimit(1), 0,
       rect(1, 39, 198, 22), xs(32) + "…", 1},
      {"two lines: truncated at the end of the second", Text::verbatim(xs(100)).lineLimit(2), 0,
       rect(1, 28, 198, 44), xs(65) + "…", 1},
      {"a minimum scale factor shrinks it to fit, untruncated",
       Text::verbatim(xs(50)).lineLimit(1).minimumScaleFactor(0.5), 0,
       rect(0, 50 - 22.0 / 3, 200, 44.0 / 3), xs(50), 2.0 / 3},
      {"shrunk to the factor and still too long: truncated",
       Text::verbatim(xs(50)).lineLimit(1).minimumScaleFactor(0.8), 0, rect(1.6, 41.2, 196.8, 17.6),
       xs(40) + "…", 0.8},
      {"a text that fits is not shrunk",
       Text::verbatim(xs(10)).lineLimit(1).minimumScaleFactor(0.5), 0, rect(70, 39, 60, 22), xs(10),
       1},
      {"never wider than a finite offer", Text::verbatim("x").frame(3, std::nullopt), 1,
       rect(98.5, 39, 3, 22), "x", 1},
  };
  for (const auto& c : cases) {
    for (const auto direction : bothDirections) {
      SCOPED_TRACE(std::string(c.name) + ", " + nameOf(direction));
      FakeTextMeasurer measurer;
      const LaidOutNode root =
          layOut(resolveIn(c.view, direction).root, Rect{Point{}, surface}, measurer);
      const LaidOutNode* node = findNode(root, c.id);
      ASSERT_NE(node, nullptr);
      ASSERT_TRUE(node->text.has_value());
      EXPECT_TRUE(framesMatch(node->frame, direction == ui::LayoutDirection::rightToLeft
                                               ? mirrored(c.leftToRight, surface.width)
                                               : c.leftToRight));
      // The string and the scale must be the same in both directions; only the frame is mirrored.
      EXPECT_EQ(node->text->shownText, c.shown);
      EXPECT_NEAR(node->text->scale, c.scale, 1e-9);
    }
  }
}

TEST(TextLayout, MeasuresWithTheResolvedFontDirectionAndAlignment) {
  const ui::Color teal(ui::Color::RGBColorSpace::sRGB, 0, 0.5, 0.5);
  struct Case {
    const char* name;
    ui::View view;
    ui::LayoutDirection direction;
    // Compared as a whole, so fields a case leaves out must equal the defaults of the request
    // type.
    text::TextRequest request;
  };
  // Both texts are the root, so the 200 in each request is the surface's width. The second case
  // sets no line limit, scale factor or alignment and thereby checks their defaults.
  const Case cases[] = {
      {"semibold subheadline, monospaced digits, centred, right to left",
       Text::verbatim("12")
           .font(ui::Font::subheadline().weight(ui::Font::Weight::semibold))
           .monospacedDigit()
           .foregroundColor(teal)
           .multilineTextAlignment(ui::TextAlignment::center)
           .lineLimit(2)
           .minimumScaleFactor(0.5),
       ui::LayoutDirection::rightToLeft,
       {.text = "12",
        .font = {.size = 15, .weight = 600, .monospacedDigits = true, .lineHeight = 20},
        .maxWidth = 200,
        .lineLimit = 2,
        .minimumScaleFactor = 0.5,
        .alignment = text::TextAlignment::center,
        .direction = text::Direction::rightToLeft}},
      {"rounded bold large title, left to right",
       Text::verbatim("7").font(ui::Font::system(
           ui::Font::TextStyle::largeTitle, ui::Font::Design::rounded, ui::Font::Weight::bold)),
       ui::LayoutDirection::leftToRight,
       {.text = "7",
        .font = {.size = 34, .weight = 700, .rounded = true, .lineHeight = 41},
        .maxWidth = 200,
        .direction = text::Direction::leftToRight}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTextMeasurer measurer;
    const LaidOutNode root =
        layOut(resolveIn(c.view, c.direction).root, Rect{Point{}, surface}, measurer);
    ASSERT_TRUE(root.text.has_value());
    EXPECT_EQ(root.kind, "Text");
    EXPECT_EQ(root.text->request, c.request);
    EXPECT_EQ(root.text->font.size, c.request.font.size);
  }
  // The first case above sets a colour too, but its expected request lists none. The colour is
  // checked on the laid-out text instead.
  FakeTextMeasurer measurer;
  const LaidOutNode coloured = layOut(
      resolveIn(Text::verbatim("a").foregroundColor(teal), ui::LayoutDirection::leftToRight).root,
      Rect{Point{}, surface}, measurer);
  ASSERT_TRUE(coloured.text.has_value());
  // The extra parentheses keep the commas in the braces from splitting the macro's arguments. A
  // colour given without an opacity is opaque.
  EXPECT_EQ(coloured.text->color, (foundation::RGBA{0, 0.5, 0.5, 1}));
}

// Both candidates are numbered during resolving, the long one as 1 and the short one as 2,
// although layout keeps just one of them.
TEST(TextLayout, ViewThatFitsShowsTheFirstCandidateThatFits) {
  const auto line = [] {
    return ui::ViewThatFits(ui::AxisSet::horizontal, Text::verbatim(xs(30)).lineLimit(1),
                            Text::verbatim(xs(10)).lineLimit(1));
  };
  struct Case {
    const char* name;
    double width;
    int shownId;
    int hiddenId;
    Rect leftToRight;
    std::string shown;
  };
  // The long form needs 30 * 6 = 180, so a width of 180 still takes it and 179 does not. At 50
  // even the short form's 60 is too much; the last candidate is used anyway and cut to 8
  // characters (48), the ellipsis included.
  const Case cases[] = {
      {"the long form fits", 200, 1, 2, rect(10, 39, 180, 22), xs(30)},
      {"the long form fits exactly", 180, 1, 2, rect(0, 39, 180, 22), xs(30)},
      {"the long form is too wide: the short form", 179, 2, 1, rect(59.5, 39, 60, 22), xs(10)},
      {"neither fits: the short form, truncated", 50, 2, 1, rect(1, 39, 48, 22), xs(7) + "…"},
  };
  for (const auto& c : cases) {
    for (const auto direction : bothDirections) {
      SCOPED_TRACE(std::string(c.name) + ", " + nameOf(direction));
      FakeTextMeasurer measurer;
      const LaidOutNode root =
          layOut(resolveIn(line(), direction).root, Rect{Point{}, Size{c.width, 100}}, measurer);
      EXPECT_EQ(root.kind, "ViewThatFits");
      EXPECT_EQ(findNode(root, c.hiddenId), nullptr) << "only the chosen candidate is laid out";
      const LaidOutNode* shown = findNode(root, c.shownId);
      ASSERT_NE(shown, nullptr);
      ASSERT_TRUE(shown->text.has_value());
      EXPECT_EQ(shown->text->shownText, c.shown);
      EXPECT_TRUE(framesMatch(shown->frame, direction == ui::LayoutDirection::rightToLeft
                                                ? mirrored(c.leftToRight, c.width)
                                                : c.leftToRight));
      // The fitting view takes exactly the size of its chosen child and adds nothing around it.
      EXPECT_TRUE(framesMatch(root.frame, shown->frame));
    }
  }
}

// Each stack asks a child for its size up to three times; without remembering answers a text
// nested in eight stacks would be measured thousands of times (3^8).
TEST(TextLayout, NestedStacksMeasureEachTextAFewTimes) {
  ui::View view = Text::verbatim(xs(10));
  for (int depth = 0; depth < 8; ++depth) {
    // Rows and columns alternate, so the text is nested along both axes, and the spacer gives each
    // stack a second child to share its room with.
    view = depth % 2 == 0 ? ui::HStack({}, view, ui::Spacer()) : ui::VStack({}, view, ui::Spacer());
  }
  // A new measurer, so its call count covers this one layout.
  FakeTextMeasurer measurer;
  layOut(resolveIn(view, ui::LayoutDirection::leftToRight).root, Rect{Point{}, surface}, measurer);
  // Forty allows five measurements per stack, against 3^8 = 6561 if every level asked again.
  EXPECT_LE(measurer.calls, 40);
}

}  // namespace
}  // namespace layout::testing
