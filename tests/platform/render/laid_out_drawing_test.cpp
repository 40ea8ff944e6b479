// A laid-out tree becomes fills and texts in painter's order.

#include "platform/render/laid_out_drawing.hpp"

#include <gtest/gtest.h>

#include "platform/layout/layout.hpp"
#include "platform/render/recording_receiver.hpp"
#include "platform/text/pango/pango_text_measurer.hpp"
#include "platform/ui/resolved_view.hpp"
#include "platform/ui/view.hpp"

namespace render {
namespace {

using foundation::Point;
using foundation::Rect;
using foundation::RGBA;
using foundation::Size;

Rect rect(double x, double y, double width, double height) {
  return Rect{Point{x, y}, Size{width, height}};
}

// Without fill or text the node paints nothing of its own; it only passes its children on. The
// helpers below start from it and add what is to be drawn.
layout::LaidOutNode node(std::string_view kind, Rect frame,
                         std::vector<layout::LaidOutNode> children = {}) {
  layout::LaidOutNode laidOut;
  laidOut.kind = kind;
  laidOut.frame = frame;
  laidOut.children = std::move(children);
  return laidOut;
}

layout::LaidOutNode filled(std::string_view kind, Rect frame, layout::Fill fill,
                           layout::FillShape shape = layout::FillShape::rectangle,
                           std::vector<layout::LaidOutNode> children = {}) {
  layout::LaidOutNode laidOut = node(kind, frame, std::move(children));
  laidOut.fill = std::move(fill);
  laidOut.shape = shape;
  return laidOut;
}

// Fills in font, width and direction as well as the words, because the tests compare the whole
// request: a drawing that dropped one of them would not equal the expected DrawText.
layout::LaidOutNode textNode(std::string shown, Rect frame, RGBA color) {
  layout::LaidOutNode laidOut = node("Text", frame);
  layout::LaidOutText text;
  text.request.text = shown;
  text.request.font = {.size = 12, .weight = 600, .lineHeight = 16};
  text.request.maxWidth = 200;
  text.request.direction = text::Direction::rightToLeft;
  // The move comes after the request has taken its copy. The other way round, the request's text
  // would be left in a moved-from state.
  text.shownText = std::move(shown);
  text.color = color;
  laidOut.text = std::move(text);
  return laidOut;
}

const RGBA white{1, 1, 1, 1};
const RGBA mint{0.4, 0.9, 0.8, 1};
const RGBA navy{0.1, 0.1, 0.3, 1};

TEST(LaidOutDrawing, PaintsEachNodeBeforeWhatItHolds) {
  // The end points are already in the drawing's own coordinates, not relative to the circle, so
  // the expected paint repeats (60, 10) and (20, 50) unchanged.
  const layout::AbsoluteGradient gradient{{{mint, 0}, {navy, 1}}, {60, 10}, {20, 50}};
  const auto label = textNode("توفال", rect(10, 20, 30, 16), white);
  struct Case {
    const char* name;
    layout::LaidOutNode tree;
    std::vector<Operation> expected;
  };
  // Expected order is a node's own fill, then its children from first to last, each with its whole
  // subtree. In the row, the label's frame starts at y = 20, just below the row's 20-point height:
  // frames are passed on as they are, with no clip. The "12" is rebuilt with an empty frame
  // because only its request is taken.
  const Case cases[] = {
      {"a tree that neither fills nor writes draws nothing",
       node("VStack", rect(0, 0, 100, 100),
            {node("Spacer", rect(0, 0, 100, 50)), node("VStack", rect(0, 50, 100, 50))}),
       {}},
      {"a background, then a z-stack back to front: disc, then its letter",
       filled("Background", rect(0, 0, 100, 60), white, layout::FillShape::rectangle,
              {node("ZStack", rect(20, 10, 40, 40),
                    {filled("Circle", rect(20, 10, 40, 40), gradient, layout::FillShape::ellipse),
                     label})}),
       {FillRect{rect(0, 0, 100, 60), SolidPaint{white}},
        FillEllipse{rect(20, 10, 40, 40),
                    LinearGradientPaint{{{mint, 0}, {navy, 1}}, {60, 10}, {20, 50}}},
        DrawText{label.text->request, rect(10, 20, 30, 16), white}}},
      {"a row's children in order, its divider a thin rect",
       node("HStack", rect(0, 0, 100, 20),
            {label, filled("Divider", rect(50, 0, 1.0 / 3, 20), navy),
             textNode("12", rect(60, 2, 12, 16), mint)}),
       {DrawText{label.text->request, rect(10, 20, 30, 16), white},
        FillRect{rect(50, 0, 1.0 / 3, 20), SolidPaint{navy}},
        DrawText{textNode("12", {}, mint).text->request, rect(60, 2, 12, 16), mint}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Built through append like the real drawing, so the comparison covers order and count along
    // with each operation's values.
    DisplayList expected;
    for (const auto& operation : c.expected) expected.append(operation);
    const DisplayList drawing = drawingOf(c.tree);
    EXPECT_EQ(drawing, expected);
    // Plays the drawing as well, so that what a receiver gets is checked and not just what the
    // list stores.
    RecordingReceiver recorder;
    play(drawing, recorder);
    EXPECT_EQ(recorder.recorded(), expected);
  }
}

TEST(LaidOutDrawing, AppendsAfterWhatTheHostDrewFirst) {
  DisplayList list;
  list.append(PushClipRoundedRect{rect(0, 0, 100, 100), 22});
  // The list already holds an open clip. Appending must leave it open and add after it, or the
  // PopClip that follows would have nothing to close.
  appendDrawingOf(filled("Background", rect(0, 0, 100, 100), navy), list);
  list.append(PopClip{});
  // Has to stop the test on failure, since the next line reads index 1.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list.operations()[1], Operation(FillRect{rect(0, 0, 100, 100), SolidPaint{navy}}));
}

// Through resolve and layout: the text is drawn as it was measured, at its laid-out frame.
TEST(LaidOutDrawing, DrawsALaidOutBadge) {
  // The circle comes first in the stack and so lies under the letter. The fixed 38-point frame
  // matches the rect given to layOut, so the expected positions need no offset.
  const ui::View badge =
      ui::ZStack(
          {}, ui::Circle().fill(ui::Color::black()),
          ui::Text("ت").font(ui::Font::system(19)).bold().foregroundColor(ui::Color::white()))
          .frame(38, 38);
  ui::EnvironmentValues environment;
  // Set before resolve, which takes the environment as input. The centred result below must hold
  // in right-to-left layout too.
  environment.layoutDirection = ui::LayoutDirection::rightToLeft;
  const auto resolved = ui::resolve(badge, environment);
  const layout::LaidOutNode laidOut =
      layout::layOut(resolved.root, rect(0, 0, 38, 38), text::PangoTextMeasurer::shared());

  const DisplayList drawing = drawingOf(laidOut);
  ASSERT_EQ(drawing.size(), 2u);
  EXPECT_EQ(drawing.operations()[0],
            Operation(FillEllipse{rect(0, 0, 38, 38), SolidPaint{RGBA{0, 0, 0, 1}}}));
  // get_if gives null when the second operation is of another kind, and the assertion ends the
  // test before the pointer is used.
  const auto* letter = std::get_if<DrawText>(&drawing.operations()[1]);
  ASSERT_NE(letter, nullptr);
  EXPECT_EQ(letter->request.text, "ت");
  // The font is set by size alone, so the weight of 700 shows that bold() reached the request.
  EXPECT_EQ(letter->request.font.weight, 700);
  EXPECT_EQ(letter->color, white);
  // The letter's width and height depend on font metrics, so only its centre is checked: half of
  // 38 is 19 on both axes.
  EXPECT_NEAR(letter->frame.midX(), 19, 1e-9);
  EXPECT_NEAR(letter->frame.midY(), 19, 1e-9);
}

}  // namespace
}  // namespace render
