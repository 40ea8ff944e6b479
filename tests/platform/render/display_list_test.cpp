/*
 * Checks that a DisplayList plays back what was appended, in the same order, that it tracks clip
 * nesting, and that gradient stops are spaced evenly. Playback is tested as a round trip: play
 * feeds a list to a RecordingReceiver, and the list it recorded must equal the source.
 */
#include "platform/render/display_list.hpp"

#include <gtest/gtest.h>

#include "platform/render/recording_receiver.hpp"

namespace render {
namespace {

TEST(DisplayList, PlaysEveryOperationInOrder) {
  DisplayList list;
  // The two FillRects stand apart with other kinds between them, so playback that grouped
  // operations by kind would fail the comparison.
  list.append(PushClipRoundedRect{{{0, 0}, {158, 158}}, 22});
  list.append(FillRect{{{0, 0}, {158, 158}}, SolidPaint{{1, 1, 1, 1}}});
  list.append(FillEllipse{
      {{10, 10}, {40, 40}},
      LinearGradientPaint::evenlySpaced({{1, 0, 0, 1}, {0, 0, 1, 1}}, {10, 10}, {50, 50})});
  list.append(FillRoundedRect{{{5, 5}, {20, 10}}, 4, SolidPaint{{0, 0, 0, 0.5}}});
  list.append(DrawText{{.text = "اكتمل", .direction = text::Direction::rightToLeft},
                       {{60, 10}, {40, 20}},
                       {0, 0, 0, 1}});
  list.append(FillRect{{{0, 100}, {158, 0.5}}, SolidPaint{{0.5, 0.5, 0.5, 1}}});
  list.append(PopClip{});

  RecordingReceiver recorder;
  play(list, recorder);
  EXPECT_EQ(recorder.recorded(), list);
}

TEST(DisplayList, PlaysOperationsInTheOrderRecordedNotByKind) {
  // The same operations in two orders paint differently (the later fill covers the earlier), so
  // playback must keep each list's own order.
  const Operation under = FillRect{{{0, 0}, {20, 20}}, SolidPaint{{1, 0, 0, 1}}};
  const Operation over = FillEllipse{{{0, 0}, {20, 20}}, SolidPaint{{0, 0, 1, 1}}};
  const Operation text = DrawText{{.text = "8:02"}, {{2, 2}, {16, 16}}, {0, 0, 0, 1}};
  DisplayList forward, reordered;
  for (const Operation& op : {under, over, text}) forward.append(op);
  for (const Operation& op : {text, over, under}) reordered.append(op);

  RecordingReceiver forwardRecorder, reorderedRecorder;
  play(forward, forwardRecorder);
  play(reordered, reorderedRecorder);
  EXPECT_EQ(forwardRecorder.recorded(), forward);
  EXPECT_EQ(reorderedRecorder.recorded(), reordered);
  // Shows that list equality depends on order. If it did not, the two checks above would pass for
  // any playback order.
  EXPECT_NE(reorderedRecorder.recorded(), forwardRecorder.recorded());
}

TEST(DisplayList, CountsOpenClipsAndStopsAtAClipThatIsNotOpen) {
  DisplayList list;
  // The death test runs the append in a child process, so this list stays empty and the next
  // append takes index 0.
  EXPECT_DEATH(list.append(PopClip{}), "broken invariant: PopClip at operation 0");
  list.append(PushClipRoundedRect{{{0, 0}, {10, 10}}, 2});
  list.append(PushClipRoundedRect{{{1, 1}, {5, 5}}, 2});
  list.append(PopClip{});
  EXPECT_EQ(list.openClips(), 1);
  list.append(PopClip{});
  EXPECT_EQ(list.openClips(), 0);
  // Two pushes and two pops took indexes 0 to 3, so the refused pop is reported as operation 4.
  // The count is of operations, not of clips.
  EXPECT_DEATH(list.append(PopClip{}), "PopClip at operation 4 has no PushClipRoundedRect");
}

TEST(LinearGradientPaint, SpacesStopsEvenly) {
  const foundation::RGBA red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
  struct Case {
    const char* label;
    std::vector<foundation::RGBA> colors;
    std::vector<ui::GradientStop> stops;
  };
  // Stop i of n sits at i / (n - 1), giving 0, 0.5 and 1 for three colours. One colour would
  // divide by zero under that formula, so it has its own case with the stop at 0.
  const Case cases[] = {
      {"none", {}, {}},
      {"one colour", {red}, {{red, 0}}},
      {"two", {red, blue}, {{red, 0}, {blue, 1}}},
      {"three", {red, green, blue}, {{red, 0}, {green, 0.5}, {blue, 1}}},
  };
  for (const auto& c : cases) {
    const auto paint = LinearGradientPaint::evenlySpaced(c.colors, {0, 0}, {1, 1});
    EXPECT_EQ(paint.stops, c.stops) << c.label;
  }
}

}  // namespace
}  // namespace render
