// Frames, padding, shapes and backgrounds.

#include <gtest/gtest.h>

#include "tests/platform/layout/layout_cases.hpp"

namespace layout::testing {
namespace {

using ui::FlexibleFrame;
using ui::Text;

// Expected frames are in this space, so a centred box of width w starts at (200 - w) / 2. Text
// measures 6 points per code point and 22 per line.
constexpr Size surface{200, 100};

TEST(FrameLayout, FixedFrames) {
  // The number before each rectangle picks a node: 0 is the outermost, 1 its child. A 50 by 30
  // frame is centred at (75, 35); its 12 by 22 text sits at y 35 + 4 = 39 when leading, and at
  // (125 - 12, 65 - 22) = (113, 43) when bottom trailing. Forty code points in a width of 60 break
  // into 4 lines of 10, hence 88 high.
  expectGeometry({
      {"aligns its child leading",
       [] { return Text::verbatim(xs(2)).frame(50, 30, ui::Alignment::leading); },
       surface,
       {{0, rect(75, 35, 50, 30)}, {1, rect(75, 39, 12, 22)}}},
      {"aligns its child bottom trailing",
       [] { return Text::verbatim(xs(2)).frame(50, 30, ui::Alignment::bottomTrailing); },
       surface,
       {{1, rect(113, 43, 12, 22)}}},
      {"an unset height is the child's",
       [] { return Text::verbatim(xs(40)).frame(60, std::nullopt); },
       surface,
       {{0, rect(70, 6, 60, 88)}, {1, rect(70, 6, 60, 88)}}},
      {"an unset height passes the offer on",
       [] { return ui::Rectangle().frame(40, std::nullopt); },
       surface,
       {{0, rect(80, 0, 40, 100)}}},
      {"a child larger than its frame overflows it, centred",
       [] { return ui::Rectangle().frame(50, 50).frame(20, 20); },
       surface,
       {{0, rect(90, 40, 20, 20)}, {1, rect(75, 25, 50, 50)}}},
  });
}

TEST(FrameLayout, FlexibleFrames) {
  // With a max width the box takes the offer up to that max, even around a smaller child: 84 for a
  // text of 24. With only a min width it keeps the child's size unless that is below the min: 50
  // for a text of 12, which then starts at 75 + 19 = 94. A child of 100 under a max of 50 keeps
  // its width and spills 25 points out on each side.
  expectGeometry({
      {"max width 84 offered 200: a box 84 wide, child centred",
       [] { return Text::verbatim(xs(4)).frame(FlexibleFrame{.maxWidth = 84}); },
       surface,
       {{0, rect(58, 39, 84, 22)}, {1, rect(88, 39, 24, 22)}}},
      {"max width 84 offered 60: the offer",
       [] {
         // The outer fixed frame is node 0 and only serves to lower the offer to 60, so the
         // flexible frame is node 1 and the text node 2. Twenty code points wrap into 2 lines
         // there, 44 high.
         return Text::verbatim(xs(20)).frame(FlexibleFrame{.maxWidth = 84}).frame(60, std::nullopt);
       },
       surface,
       {{1, rect(70, 28, 60, 44)}, {2, rect(70, 28, 60, 44)}}},
      {"infinite max width takes the whole offer, aligned leading",
       [] {
         // The alignment shows only because the box is wider than its text; centred, the text
         // would start at 94 instead of 0.
         return Text::verbatim(xs(2)).frame(
             FlexibleFrame{.maxWidth = ui::infinity, .alignment = ui::Alignment::leading});
       },
       surface,
       {{0, rect(0, 39, 200, 22)}, {1, rect(0, 39, 12, 22)}}},
      {"a min width widens the box around a small child",
       [] { return Text::verbatim(xs(2)).frame(FlexibleFrame{.minWidth = 50}); },
       surface,
       {{0, rect(75, 39, 50, 22)}, {1, rect(94, 39, 12, 22)}}},
      {"min equal to max fixes the width and the child wraps in it",
       [] { return Text::verbatim(xs(10)).frame(FlexibleFrame{.minWidth = 30, .maxWidth = 30}); },
       surface,
       {{0, rect(85, 28, 30, 44)}, {1, rect(85, 28, 30, 44)}}},
      {"a max height bounds the shape it is offered to",
       [] { return ui::Rectangle().frame(FlexibleFrame{.maxHeight = 30}); },
       surface,
       {{0, rect(0, 35, 200, 30)}, {1, rect(0, 35, 200, 30)}}},
      {"a child larger than max still gives max",
       [] { return ui::Rectangle().frame(100, 10).frame(FlexibleFrame{.maxWidth = 50}); },
       surface,
       {{0, rect(75, 45, 50, 10)}, {1, rect(50, 45, 100, 10)}}},
  });
}

TEST(FrameLayout, IdealSizes) {
  struct Case {
    const char* name;
    ui::View view;
    Size ideal;
  };
  // The height tells when the width was applied. An ideal width of 60 reaches the text before it
  // is measured, which wraps it to 4 lines and 88 points. A max of 5 is applied afterwards:
  // offered 5, the text would have wrapped to 44, but it stays at 22. In the row the spacer counts
  // with its minimum of 4.
  const Case cases[] = {
      {"a text's ideal is its one-line width", Text::verbatim(xs(2)), {12, 22}},
      {"an ideal width replaces the child's",
       Text::verbatim(xs(2)).frame(FlexibleFrame{.idealWidth = 40}),
       {40, 22}},
      {"the ideal width is what the child is offered",
       Text::verbatim(xs(40)).frame(FlexibleFrame{.idealWidth = 60}),
       {60, 88}},
      {"the child's ideal is clamped to max",
       Text::verbatim(xs(2)).frame(FlexibleFrame{.maxWidth = 5}),
       {5, 22}},
      {"an ideal below min gives min",
       Text::verbatim(xs(2)).frame(FlexibleFrame{.minWidth = 30, .idealWidth = 20}),
       {30, 22}},
      {"a circle's ideal is 10 by 10", ui::Circle(), {10, 10}},
      {"a row's ideal is its children's ideals and spacing",
       ui::HStack({.spacing = 3}, Text::verbatim(xs(2)), ui::Spacer(4), Text::verbatim(xs(40))),
       {12 + 3 + 4 + 3 + 240, 22}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto resolved = resolveIn(c.view, ui::LayoutDirection::leftToRight);
    FakeTextMeasurer measurer;
    // Leaving out both width and height is what asks for the ideal size.
    EXPECT_EQ(sizeThatFits(resolved.root, std::nullopt, std::nullopt, measurer), c.ideal);
  }
}

TEST(FrameLayout, PaddingEdgeSets) {
  // The edges are captured by value, as the inner function runs after this call has returned.
  const auto padded = [](ui::EdgeSet edges) {
    return [=] { return block(20, 10).padding(edges, 10); };
  };
  // The padded box is centred, not the child: leading padding makes it 30 wide from 85, and the
  // child starts at 95. A text of 240 offered 200 - 20 = 180 wraps to 2 lines. Insets of 150
  // exceed the surface, so the child's offer stops at zero instead of going negative, while the
  // box still measures 300 by 300 and overflows from (-50, -100).
  expectGeometry({
      {"leading",
       padded(ui::EdgeSet::leading),
       surface,
       {{0, rect(85, 45, 30, 10)}, {1, rect(95, 45, 20, 10)}}},
      {"trailing",
       padded(ui::EdgeSet::trailing),
       surface,
       {{0, rect(85, 45, 30, 10)}, {1, rect(85, 45, 20, 10)}}},
      {"horizontal",
       padded(ui::EdgeSet::horizontal),
       surface,
       {{0, rect(80, 45, 40, 10)}, {1, rect(90, 45, 20, 10)}}},
      {"top",
       padded(ui::EdgeSet::top),
       surface,
       {{0, rect(90, 40, 20, 20)}, {1, rect(90, 50, 20, 10)}}},
      {"vertical",
       padded(ui::EdgeSet::vertical),
       surface,
       {{0, rect(90, 35, 20, 30)}, {1, rect(90, 45, 20, 10)}}},
      {"all",
       padded(ui::EdgeSet::all),
       surface,
       {{0, rect(80, 35, 40, 30)}, {1, rect(90, 45, 20, 10)}}},
      {"none", padded(ui::EdgeSet::none), surface, {{0, rect(90, 45, 20, 10)}}},
      {"each edge its own length",
       [] {
         // Four different lengths expose any swapped edges: the box is 20 + 2 + 4 = 26 by 10 + 1 +
         // 3 = 14, and the child sits 2 right of and 1 below its corner.
         return block(20, 10).padding(
             foundation::EdgeInsets{.top = 1, .leading = 2, .bottom = 3, .trailing = 4});
       },
       surface,
       {{0, rect(87, 43, 26, 14)}, {1, rect(89, 44, 20, 10)}}},
      {"the child is offered what the insets leave",
       [] { return Text::verbatim(xs(40)).padding(ui::EdgeSet::leading, 20); },
       surface,
       {{0, rect(0, 28, 200, 44)}, {1, rect(20, 28, 180, 44)}}},
      {"insets larger than the offer leave the child nothing",
       [] { return ui::Rectangle().padding(ui::EdgeSet::all, 150); },
       surface,
       {{0, rect(-50, -100, 300, 300)}, {1, rect(100, 50, 0, 0)}}},
  });
}

TEST(FrameLayout, CirclesAreTheLargestCentredCircle) {
  // The shorter side is the diameter and the rest is split evenly: in the 60 by 20 frame starting
  // at 70, the circle of 20 starts at 70 + 20 = 90.
  expectGeometry({
      {"in a wide frame",
       [] { return ui::Circle().frame(60, 20); },
       surface,
       {{0, rect(70, 40, 60, 20)}, {1, rect(90, 40, 20, 20)}}},
      {"in a tall frame",
       [] { return ui::Circle().frame(20, 60); },
       surface,
       {{0, rect(90, 20, 20, 60)}, {1, rect(90, 40, 20, 20)}}},
      {"alone, in the whole surface",
       [] { return ui::Circle(); },
       surface,
       {{0, rect(50, 0, 100, 100)}}},
  });
}

TEST(FrameLayout, GradientUnitPointsRunFromTheLeadingEdge) {
  const ui::Color red(ui::Color::RGBColorSpace::sRGB, 1, 0, 0);
  const ui::Color blue(ui::Color::RGBColorSpace::sRGB, 0, 0, 1);
  // The frame is wider than the circle so that the two possible reference boxes differ: the unit
  // points refer to the circle's square from 90 to 110, not to the frame from 70 to 130.
  const ui::View view =
      ui::Circle()
          .fill(ui::LinearGradient{ui::Gradient(std::vector<ui::Color>{red, blue}),
                                   ui::UnitPoint::topLeading, ui::UnitPoint::bottomTrailing})
          .frame(60, 20);
  struct Case {
    ui::LayoutDirection direction;
    Point start;
    Point end;
  };
  // Right to left swaps the x of the two points and leaves their y alone.
  for (const Case& c : {Case{ui::LayoutDirection::leftToRight, {90, 40}, {110, 60}},
                        Case{ui::LayoutDirection::rightToLeft, {110, 40}, {90, 60}}}) {
    SCOPED_TRACE(nameOf(c.direction));
    FakeTextMeasurer measurer;
    const LaidOutNode root =
        layOut(resolveIn(view, c.direction).root, Rect{Point{}, surface}, measurer);
    // Node 0 is the frame around the circle.
    const LaidOutNode* circle = findNode(root, 1);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->kind, "Circle");
    EXPECT_EQ(circle->shape, FillShape::ellipse);
    // This has to stop the test on failure, because std::get throws when the fill holds another
    // alternative.
    ASSERT_TRUE(circle->fill && std::holds_alternative<AbsoluteGradient>(*circle->fill));
    const auto& gradient = std::get<AbsoluteGradient>(*circle->fill);
    EXPECT_EQ(gradient.start, c.start);
    EXPECT_EQ(gradient.end, c.end);
    // Two plain colours are spread to the locations 0 and 1, and their order is the same in both
    // directions, so mirroring happens in the points alone.
    EXPECT_EQ(gradient.stops,
              (std::vector<ui::GradientStop>{{{1, 0, 0, 1}, 0}, {{0, 0, 1, 1}, 1}}));
  }
}

// The safe area is the bounds laid out in; the insets say how far the surface reaches past it.
TEST(FrameLayout, BackgroundGrowsIntoTheSafeAreaInsets) {
  // The infinite maximums make the content fill the bounds, so that its edges touch the safe
  // area's; a background that does not reach an edge is not grown past it.
  const auto filling = [](ui::EdgeSet ignored) {
    return ui::VStack({}, Text::verbatim(xs(2)))
        .frame(FlexibleFrame{.maxWidth = ui::infinity, .maxHeight = ui::infinity})
        .background(ui::Color::white(), ignored);
  };
  // Each set of insets completes its bounds to the 200 by 100 surface: 20 + 70 + 10 = 100 here,
  // and 5 + 188 + 7 = 200 for the wide one.
  const foundation::EdgeInsets tall{.top = 20, .bottom = 10};
  const foundation::EdgeInsets wide{.leading = 5, .trailing = 7};
  struct Case {
    const char* name;
    ui::View view;
    Rect bounds;
    foundation::EdgeInsets insets;
    Rect leftToRight;  // the fill
    Rect rightToLeft;
    Rect content;  // the background's child, in either direction
  };
  // The unequal side insets reveal which edge grew: ignoring leading adds the 5 on the left, for a
  // width of 193, under left to right, and the 7 on the right, for 195, under right to left. The
  // small text is centred in the bounds, at y 20 + (70 - 22) / 2 = 44.
  const Case cases[] = {
      {"every edge ignored: the whole surface", filling(ui::EdgeSet::all), rect(0, 20, 200, 70),
       tall, rect(0, 0, 200, 100), rect(0, 0, 200, 100), rect(0, 20, 200, 70)},
      {"only the top edge ignored", filling(ui::EdgeSet::top), rect(0, 20, 200, 70), tall,
       rect(0, 0, 200, 90), rect(0, 0, 200, 90), rect(0, 20, 200, 70)},
      {"the leading edge is the right one under right to left", filling(ui::EdgeSet::leading),
       rect(5, 0, 188, 100), wide, rect(0, 0, 193, 100), rect(5, 0, 195, 100),
       rect(5, 0, 188, 100)},
      {"no edge ignored", filling(ui::EdgeSet::none), rect(0, 20, 200, 70), tall,
       rect(0, 20, 200, 70), rect(0, 20, 200, 70), rect(0, 20, 200, 70)},
      {"content away from the edges is not grown",
       Text::verbatim(xs(2)).background(ui::Color::white(), ui::EdgeSet::all), rect(0, 20, 200, 70),
       tall, rect(94, 44, 12, 22), rect(94, 44, 12, 22), rect(94, 44, 12, 22)},
  };
  for (const auto& c : cases) {
    for (const auto direction :
         {ui::LayoutDirection::leftToRight, ui::LayoutDirection::rightToLeft}) {
      SCOPED_TRACE(std::string(c.name) + ", " + nameOf(direction));
      FakeTextMeasurer measurer;
      // The bounds passed are already reduced by the insets, which are given only so that the fill
      // can reach beyond them.
      const LaidOutNode root = layOut(resolveIn(c.view, direction).root, c.bounds, measurer,
                                      LayoutOptions{.safeAreaInsets = c.insets});
      EXPECT_EQ(root.kind, "Background");
      EXPECT_TRUE(framesMatch(root.frame, direction == ui::LayoutDirection::rightToLeft
                                              ? c.rightToLeft
                                              : c.leftToRight));
      ASSERT_EQ(root.children.size(), 1u);
      // The fill grows without moving or resizing the child, whose frame stays the same in both
      // directions.
      EXPECT_TRUE(framesMatch(root.children[0].frame, c.content));
      EXPECT_EQ(root.fill, Fill(foundation::RGBA{1, 1, 1, 1}));
    }
  }
}

}  // namespace
}  // namespace layout::testing
