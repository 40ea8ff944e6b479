// The accessibility overlay, read from its drawing: every element outlined where it is and
// numbered in reading order, and a legend of the labels beside the image, on the leading side's
// far end for right-to-left surfaces.

#include "workbench/diagnostics/accessibility_overlay.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/host_world.hpp"
#include "platform/ui/environment.hpp"
#include "platform/ui/view.hpp"

namespace host {
namespace {

using foundation::Rect;

Surface small(ui::View view) {
  widgetkit::ErasedEntry entry;
  entry.view = [view] { return view; };
  return drawWidget(entry, ui::WidgetFamily::systemSmall, HostWorld{});
}

std::vector<render::DrawText> texts(const Surface& surface) {
  std::vector<render::DrawText> found;
  for (const auto& operation : surface.drawing.operations()) {
    if (const auto* text = std::get_if<render::DrawText>(&operation)) found.push_back(*text);
  }
  return found;
}

TEST(AccessibilityOverlayTest, OutlinesAndNumbersEachElementWithALegendOnTheReadingSide) {
  for (const auto direction :
       {ui::LayoutDirection::leftToRight, ui::LayoutDirection::rightToLeft}) {
    const bool rightToLeft = direction == ui::LayoutDirection::rightToLeft;
    SCOPED_TRACE(rightToLeft ? "right to left" : "left to right");
    const Surface surface =
        small(ui::VStack({}, ui::Text("Leave"), ui::Text("Check in").accessibilityLabel("Go"))
                  .environment(&ui::EnvironmentValues::layoutDirection, direction));
    ASSERT_EQ(surface.accessibility.size(), 2u);
    const Surface overlay = accessibilityOverlay(surface, HostWorld{});
    EXPECT_GT(overlay.size.width, surface.size.width + 100);

    // The image's own texts come first, moved by where the image now stands.
    const std::vector<render::DrawText> drawn = texts(overlay);
    const std::vector<render::DrawText> original = texts(surface);
    ASSERT_GE(drawn.size(), original.size() + 4);  // two numbers on the image, two in the legend
    const double dx = drawn[0].frame.minX() - original[0].frame.minX();
    EXPECT_EQ(drawn[0].frame.minY() - original[0].frame.minY(), 12);
    EXPECT_EQ(dx > surface.size.width, rightToLeft);

    // Numbers on the image, in reading order, then the legend: number, label, number, label.
    std::vector<std::string> shown;
    for (std::size_t i = original.size(); i < drawn.size(); ++i) {
      shown.push_back(drawn[i].request.text);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"1", "2", "1", "Leave", "2", "Go"}));
    const render::DrawText& label = drawn.back();
    EXPECT_EQ(label.request.direction,
              rightToLeft ? text::Direction::rightToLeft : text::Direction::leftToRight);
    EXPECT_EQ(label.frame.maxX() < dx, rightToLeft) << "the legend stands before the image";

    // Each element's frame is outlined: a bar along its top edge, where the image now stands.
    for (const AccessibilityEntry& element : surface.accessibility) {
      ASSERT_TRUE(element.frame);
      const Rect top{{element.frame->minX() + dx, element.frame->minY() + 12},
                     {element.frame->width(), 1.5}};
      bool outlined = false;
      for (const auto& operation : overlay.drawing.operations()) {
        const auto* fill = std::get_if<render::FillRect>(&operation);
        outlined = outlined || (fill != nullptr && fill->rect == top);
      }
      EXPECT_TRUE(outlined) << element.label;
    }
  }
}

}  // namespace
}  // namespace host
