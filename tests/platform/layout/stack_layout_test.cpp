// Stacks: spacing, alignment, spacers, sharing space between flexible children, dividers.

#include <gtest/gtest.h>

#include "tests/platform/layout/layout_cases.hpp"

namespace layout::testing {
namespace {

using ui::Divider;
using ui::HStack;
using ui::Spacer;
using ui::Text;
using ui::VStack;
using ui::ZStack;

// Every case in these tables that names this surface is centred on (100, 50) unless it fills an
// axis.
constexpr Size surface{200, 100};
// Expected frames are written in terms of the engine's own thickness, so they follow it if it
// changes.
constexpr double rule = dividerThickness;

// Only the height is fixed, so the bar accepts whatever width its stack offers. Like a block, it
// takes two ids.
ui::View flexibleBar() {
  return ui::Rectangle().frame(std::nullopt, 10);
}

// The stack is node 0 and each block takes two ids, which is why the second block is node 3.
TEST(StackLayout, SpacingAndAlignment) {
  // The inner lambda runs later, inside expectGeometry, when this call has already returned. It
  // must therefore capture the alignment by value.
  const auto row = [](ui::VerticalAlignment alignment) {
    return [=] {
      return HStack({.alignment = alignment, .spacing = 10}, block(20, 40), block(30, 10));
    };
  };
  const auto column = [](ui::HorizontalAlignment alignment) {
    return [=] {
      return VStack({.alignment = alignment, .spacing = 5}, block(20, 10), block(40, 10));
    };
  };
  // The row is 20 + 10 + 30 = 60 wide and 40 tall, so it starts at (70, 30); its 10 tall block
  // then sits at y 30, 45 or 60. The column is 40 by 10 + 5 + 10 = 25 and starts at (80, 37.5). An
  // empty row has no size and lands on the centre point. The overlong row is 250 wide, 50 too
  // many, so it starts at -25 and sticks out equally on both sides.
  expectGeometry({
      {"row aligned top",
       row(ui::VerticalAlignment::top),
       surface,
       {{0, rect(70, 30, 60, 40)}, {1, rect(70, 30, 20, 40)}, {3, rect(100, 30, 30, 10)}}},
      {"row aligned centre",
       row(ui::VerticalAlignment::center),
       surface,
       {{3, rect(100, 45, 30, 10)}}},
      {"row aligned bottom",
       row(ui::VerticalAlignment::bottom),
       surface,
       {{3, rect(100, 60, 30, 10)}}},
      {"row with the default spacing of 8",
       [] { return HStack({}, block(20, 10), block(20, 10)); },
       surface,
       {{1, rect(76, 45, 20, 10)}, {3, rect(104, 45, 20, 10)}}},
      {"column aligned leading",
       column(ui::HorizontalAlignment::leading),
       surface,
       {{0, rect(80, 37.5, 40, 25)}, {1, rect(80, 37.5, 20, 10)}, {3, rect(80, 52.5, 40, 10)}}},
      {"column aligned centre",
       column(ui::HorizontalAlignment::center),
       surface,
       {{1, rect(90, 37.5, 20, 10)}}},
      {"column aligned trailing",
       column(ui::HorizontalAlignment::trailing),
       surface,
       {{1, rect(100, 37.5, 20, 10)}}},
      {"empty row",
       [] { return HStack({}, std::vector<ui::View>{}); },
       surface,
       {{0, rect(100, 50, 0, 0)}}},
      {"overlong row overflows both edges, centred",
       [] { return HStack({.spacing = 0}, block(150, 10), block(100, 10)); },
       surface,
       {{1, rect(-25, 45, 150, 10)}, {3, rect(125, 45, 100, 10)}}},
  });
}

TEST(StackLayout, Spacers) {
  // First row: 200 less two blocks of 20 and two gaps of 10 leaves 140 for the spacer, which has
  // no height and so sits at y 50. With 30 set aside, the text is offered 170, fits 28 characters
  // of 6 per line (168), and the spacer ends up with 32. When 180 + 40 exceeds 200, the row
  // overflows by 10 on each side. With the default minimum, 195 + 8 = 203 starts at -1.5, putting
  // the spacer at 193.5.
  expectGeometry({
      {"a spacer takes the free room and its neighbours keep the spacing",
       [] { return HStack({.spacing = 10}, block(20, 10), Spacer(0), block(20, 10)); },
       surface,
       {{3, rect(30, 50, 140, 0)}, {4, rect(180, 45, 20, 10)}}},
      {"a spacer's minimum length is set aside before a text is offered room",
       [] { return HStack({.spacing = 0}, Text::verbatim(xs(40)), Spacer(30)); },
       surface,
       {{1, rect(0, 28, 168, 44)}, {2, rect(168, 50, 32, 0)}}},
      {"two spacers centre a column's content",
       [] { return VStack({.spacing = 0}, Spacer(0), block(20, 10), Spacer(0)); },
       surface,
       {{1, rect(100, 0, 0, 45)}, {2, rect(90, 45, 20, 10)}, {4, rect(100, 55, 0, 45)}}},
      {"a spacer keeps its minimum length when there is no room",
       [] { return HStack({.spacing = 0}, block(180, 10), Spacer(40)); },
       surface,
       {{1, rect(-10, 45, 180, 10)}, {3, rect(170, 50, 40, 0)}}},
      {"the default minimum length is 8",
       [] { return HStack({.spacing = 0}, block(195, 10), Spacer()); },
       surface,
       {{3, rect(193.5, 50, 8, 0)}}},
      {"a spacer outside a stack takes the offer on both axes",
       [] { return Spacer(5); },
       surface,
       {{0, rect(0, 0, 200, 100)}}},
      {"a spacer in a z-stack is not a row's spacer",
       [] { return ZStack({}, Spacer(0), block(20, 10)); },
       surface,
       {{1, rect(0, 0, 200, 100)}, {2, rect(90, 45, 20, 10)}}},
  });
}

TEST(StackLayout, FlexibleChildrenShareSpace) {
  // The text is settled first at 60, leaving the bar 140 although the bar comes first in the row.
  // With two texts, the short one takes 60 and the long one is offered 140, which holds 23
  // characters (138) per line; the row is then 198 wide and starts at 1. Two equal bars get (200 -
  // 10) / 2 = 95 each.
  expectGeometry({
      {"the less flexible child is offered room first, whatever the order",
       [] { return HStack({.spacing = 0}, flexibleBar(), Text::verbatim(xs(10))); },
       surface,
       {{1, rect(0, 45, 140, 10)}, {3, rect(140, 39, 60, 22)}}},
      {"the shorter text takes its ideal width, the longer wraps in the rest",
       [] { return HStack({.spacing = 0}, Text::verbatim(xs(10)), Text::verbatim(xs(40))); },
       surface,
       {{1, rect(1, 39, 60, 22)}, {2, rect(61, 28, 138, 44)}}},
      {"equally flexible children split the room",
       [] { return HStack({.spacing = 10}, flexibleBar(), flexibleBar()); },
       surface,
       {{1, rect(0, 45, 95, 10)}, {3, rect(105, 45, 95, 10)}}},
      {"a column shares its height the same way",
       [] {
         // The counterpart of flexibleBar for a column: the width is fixed and the height is left
         // open, so each child gets half of 100.
         return VStack({.spacing = 0}, ui::Rectangle().frame(30, std::nullopt),
                       ui::Rectangle().frame(30, std::nullopt));
       },
       surface,
       {{1, rect(85, 0, 30, 50)}, {3, rect(85, 50, 30, 50)}}},
  });
}

TEST(StackLayout, Dividers) {
  // The row's content is two blocks of 20, two gaps of 10 and the rule itself.
  const double rowX = (200 - (40 + 20 + rule)) / 2;
  // No spacing here, so only the block's height and the rule add up.
  const double columnY = (100 - (10 + rule)) / 2;
  // The vertical rule takes the full offered height of 100, which makes the row 100 tall; the 40
  // tall block is still centred, at y 30. The rule starts 30 after the row does: a block of 20 and
  // a gap of 10.
  expectGeometry({
      {"in a row, a vertical rule as tall as offered",
       [] { return HStack({.spacing = 10}, block(20, 40), Divider(), block(20, 10)); },
       surface,
       {{1, rect(rowX, 30, 20, 40)}, {3, rect(rowX + 30, 0, rule, 100)}}},
      {"in a column, a horizontal rule as wide as offered",
       [] { return VStack({.spacing = 0}, block(20, 10), Divider()); },
       surface,
       {{1, rect(90, columnY, 20, 10)}, {3, rect(0, columnY + 10, 200, rule)}}},
      {"alone, a horizontal rule",
       [] { return Divider(); },
       surface,
       {{0, rect(0, (100 - rule) / 2, 200, rule)}}},
  });
}

TEST(StackLayout, ZStackAlignsItsChildren) {
  const auto stack = [](ui::Alignment alignment) {
    return [=] { return ZStack({.alignment = alignment}, block(50, 40), block(20, 10)); };
  };
  // The larger child gives the stack its 50 by 40 size, centred at (75, 30). The smaller one moves
  // within that area, not within the surface: bottom trailing is 75 + 50 - 20 = 105 and 30 + 40 -
  // 10 = 60.
  expectGeometry({
      {"top leading",
       stack(ui::Alignment::topLeading),
       surface,
       {{0, rect(75, 30, 50, 40)}, {1, rect(75, 30, 50, 40)}, {3, rect(75, 30, 20, 10)}}},
      {"bottom trailing",
       stack(ui::Alignment::bottomTrailing),
       surface,
       {{3, rect(105, 60, 20, 10)}}},
      {"centre", stack(ui::Alignment::center), surface, {{3, rect(90, 45, 20, 10)}}},
  });
}

// Rows shaped like the widget's and the lock-screen card's, worked out by hand.
TEST(StackLayout, WidgetShapedRows) {
  // Two characters of 6 points make the first column 12 wide, followed by the row's spacing of 14.
  const double dividerX = 12 + 14;
  const double statusX = dividerX + rule + 14;
  expectGeometry({
      {"medium row: the leave column keeps its width, the status column takes the rest",
       [] {
         // In the first column the spacers share 126 - 22, so the text starts at 52. In the
         // second, the 60 characters would need 360 points and wrap onto two lines of 44 and 16,
         // 264 wide. Fixed heights and gaps there add up to 22 + 44 + 22 + 3 * 6 = 106, leaving 20
         // for the spacer and putting the lower texts at 54 and 104. Node 6 is the flexible frame,
         // node 7 the column inside it.
         return HStack({.alignment = ui::VerticalAlignment::center, .spacing = 14},
                       VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 0},
                              Spacer(0), Text::verbatim(xs(2)), Spacer(0)),
                       Divider(),
                       VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 6},
                              Text::verbatim(xs(5)), Spacer(0), Text::verbatim(xs(60)),
                              Text::verbatim(xs(20)))
                           .frame(ui::FlexibleFrame{.maxWidth = ui::infinity,
                                                    .alignment = ui::Alignment::leading}));
       },
       Size{306, 126},
       {{1, rect(0, 0, 12, 126)},
        {3, rect(0, 52, 12, 22)},
        {5, rect(dividerX, 0, rule, 126)},
        {6, rect(statusX, 0, 306 - statusX, 126)},
        {7, rect(statusX, 0, 264, 126)},
        {8, rect(statusX, 0, 30, 22)},
        {10, rect(statusX, 54, 264, 44)},
        {11, rect(statusX, 104, 120, 22)}}},
      {"card row: the text column keeps its ideal width beside a spacer and a bounded timer",
       [] {
         // The two paddings are nodes 0 and 1 and leave 339 by 46 for the row. Three gaps of 12,
         // the block of 38, the text column of 25 * 6 = 150 and the timer's frame of 84 leave 31
         // for the spacer. The frame grows to its maximum width, and its 24 wide text is centred
         // inside it at 271 + 30 = 301.
         return HStack({.alignment = ui::VerticalAlignment::center, .spacing = 12}, block(38, 38),
                       VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 2},
                              Text::verbatim(xs(25)), Text::verbatim(xs(10))),
                       Spacer(), Text::verbatim(xs(4)).frame(ui::FlexibleFrame{.maxWidth = 84}))
             .padding(ui::EdgeSet::horizontal, 16)
             .padding(ui::EdgeSet::vertical, 14);
       },
       Size{371, 74},
       {{2, rect(16, 14, 339, 46)},
        {3, rect(16, 18, 38, 38)},
        {5, rect(66, 14, 150, 46)},
        {6, rect(66, 14, 150, 22)},
        {7, rect(66, 38, 60, 22)},
        {8, rect(228, 37, 31, 0)},
        {9, rect(271, 26, 84, 22)},
        {10, rect(301, 26, 24, 22)}}},
  });
}

}  // namespace
}  // namespace layout::testing
