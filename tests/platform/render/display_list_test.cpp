#include "platform/render/display_list.hpp"

#include <gtest/gtest.h>

#include "platform/render/recording_receiver.hpp"

namespace render {
namespace {

TEST(DisplayList, PlaysEveryOperationInOrder) {
  DisplayList list;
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

  DisplayList reordered = list;
  reordered.append(FillRect{{{0, 0}, {1, 1}}, SolidPaint{}});
  EXPECT_NE(recorder.recorded(), reordered);
}

TEST(DisplayList, RefusesToCloseAClipThatIsNotOpen) {
  DisplayList list;
  EXPECT_THROW(list.append(PopClip{}), std::logic_error);
  list.append(PushClipRoundedRect{{{0, 0}, {10, 10}}, 2});
  list.append(PushClipRoundedRect{{{1, 1}, {5, 5}}, 2});
  list.append(PopClip{});
  EXPECT_EQ(list.openClips(), 1);
  list.append(PopClip{});
  EXPECT_THROW(list.append(PopClip{}), std::logic_error);
  EXPECT_EQ(list.size(), 4u);
}

TEST(LinearGradientPaint, SpacesStopsEvenly) {
  const foundation::RGBA red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
  struct Case {
    const char* label;
    std::vector<foundation::RGBA> colors;
    std::vector<GradientStop> stops;
  };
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
