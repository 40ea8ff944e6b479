// Layout with the real measurer: Arabic text in a right-to-left row.

#include <gtest/gtest.h>

#include "platform/text/pango/pango_text_measurer.hpp"
#include "tests/platform/layout/layout_cases.hpp"

namespace layout::testing {
namespace {

using ui::Text;

TEST(PangoLayout, ArabicRowUnderRightToLeftStartsAtTheRightEdge) {
  // The spacer makes the row fill the whole width. Without it the row would be centred in the
  // bounds and its first text would not touch the right edge.
  const ui::View row = ui::HStack({.spacing = 10}, Text("توفال").font(ui::Font::headline()),
                                  Text("الحضور ٨:٠٢").font(ui::Font::caption()), ui::Spacer(0));
  const Rect bounds = rect(0, 0, 300, 60);
  // Glyph widths depend on the real fonts, so the checks below compare edges with each other
  // instead of expecting fixed widths.
  const LaidOutNode root = layOut(resolveIn(row, ui::LayoutDirection::rightToLeft).root, bounds,
                                  text::PangoTextMeasurer::shared());
  ASSERT_EQ(root.children.size(), 3u);
  const Rect& first = root.children[0].frame;
  const Rect& second = root.children[1].frame;
  const Rect& spacer = root.children[2].frame;

  // Empty measurements could still satisfy the edge checks, so both texts must have some width
  // first.
  EXPECT_GT(first.width(), 0);
  EXPECT_GT(second.width(), 0);
  EXPECT_DOUBLE_EQ(first.maxX(), bounds.maxX());
  // Children run leftwards here, so the gap lies between the first text's left edge and the second
  // one's right edge.
  EXPECT_NEAR(first.minX() - second.maxX(), 10, 1e-9);
  EXPECT_NEAR(second.minX() - spacer.maxX(), 10, 1e-9);
  EXPECT_NEAR(spacer.minX(), 0, 1e-9) << "the spacer takes the rest, at the left";
  // A headline line is 22 points tall and a caption line 16, centred on each other.
  EXPECT_DOUBLE_EQ(first.height(), 22);
  EXPECT_DOUBLE_EQ(second.height(), 16);
  EXPECT_DOUBLE_EQ(second.midY(), first.midY());
}

TEST(PangoLayout, ViewThatFitsFallsBackToTheShortArabicForm) {
  const ui::View line =
      ui::ViewThatFits(ui::AxisSet::horizontal,
                       Text("أنت على رأس العمل منذ الساعة الثامنة صباحاً").lineLimit(1),
                       Text("في العمل").lineLimit(1))
          .font(ui::Font::caption().weight(ui::Font::Weight::semibold));
  const LaidOutNode root = layOut(resolveIn(line, ui::LayoutDirection::rightToLeft).root,
                                  rect(0, 0, 126, 40), text::PangoTextMeasurer::shared());
  ASSERT_EQ(root.children.size(), 1u);
  const LaidOutNode& shown = root.children[0];
  ASSERT_TRUE(shown.text.has_value());
  // The full string, with no ellipsis, shows that the short form was chosen and also fitted.
  EXPECT_EQ(shown.text->shownText, "في العمل");
  EXPECT_LE(shown.frame.width(), 126);
  // The font is set on the fitting view, so this also shows that it reaches the text inside;
  // semibold is weight 600.
  EXPECT_EQ(shown.text->request.font.weight, 600);
}

}  // namespace
}  // namespace layout::testing
