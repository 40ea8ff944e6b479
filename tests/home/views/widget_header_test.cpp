/*
 * Checks the header's badge, product name and spacer in every variant, first their order and
 * positions, then their colours and fonts. Both tests find the header's parts in the tree
 * renderWidget lays out: the name by its text, the row as the name's parent, the circle by its
 * kind. Positions are relative to the header except where the content area fixes them, because the
 * medium header spans a single column.
 */
#include <gtest/gtest.h>

#include "home/views/palette.hpp"
#include "tests/home/views/widget_rendering.hpp"

namespace toval::views_test {
namespace {

constexpr double tolerance = 1e-6;

class WidgetHeaderTest : public testing::TestWithParam<Variant> {};

TEST_P(WidgetHeaderTest, BadgeIsRightmostThenTheProductNameThenTheSpacer) {
  const Variant variant = GetParam();
  const RenderedWidget widget = renderWidget(entryWith(18, "in", "08:02", false), variant);
  SCOPED_TRACE(describe(widget.root));

  const auto* name = textNode(widget.root, "توفال");
  ASSERT_NE(name, nullptr);
  const auto* header = parentOf(widget.root, *name);
  ASSERT_NE(header, nullptr);
  ASSERT_EQ(header->kind, "HStack");
  // Fatal, because the three children are read by index below.
  ASSERT_EQ(header->children.size(), 3u);
  const auto& badge = header->children[0];
  EXPECT_EQ(badge.kind, "Frame");
  // Compares addresses, not contents: the name must be the row's direct child, with no wrapper
  // between them.
  EXPECT_EQ(&header->children[1], name);
  EXPECT_EQ(header->children[2].kind, "Spacer");

  // Right to left on a left-to-right device: the badge at the right edge of the content, the name
  // 6 points to its left, the spacer filling the rest.
  const foundation::Rect content = contentBounds(variant);
  EXPECT_NEAR(badge.frame.maxX(), header->frame.maxX(), tolerance);
  EXPECT_NEAR(name->frame.maxX(), badge.frame.minX() - 6, tolerance);
  EXPECT_NEAR(header->children[2].frame.minX(), header->frame.minX(), tolerance);
  EXPECT_NEAR(header->frame.minY(), content.minY(), tolerance) << "the header is at the top";
  // In small the header spans the full content width. In medium it sits in the status column, left
  // of the leave column and divider, so its right edge is not the content's.
  if (variant.family == ui::WidgetFamily::systemSmall) {
    EXPECT_NEAR(header->frame.maxX(), content.maxX(), tolerance);
    EXPECT_NEAR(header->frame.minX(), content.minX(), tolerance);
  }
  EXPECT_NEAR(badge.frame.midY(), name->frame.midY(), tolerance);
  // The taller of the 20-point badge and the name decides the height: a 16-point name gives 20, a
  // 24-point one gives 24.
  EXPECT_NEAR(header->frame.height(), std::max(20.0, name->frame.height()), tolerance);
}

TEST_P(WidgetHeaderTest, BadgeIsAGradientCircleWithAWhiteLetterAndTheNameTakesThePrimaryColour) {
  const Variant variant = GetParam();
  const RenderedWidget widget = renderWidget(entryWith(18, "in", "08:02", false), variant);
  SCOPED_TRACE(describe(widget.root));

  const auto circles = nodesOfKind(widget.root, "Circle");
  ASSERT_EQ(circles.size(), 1u);
  const auto& circle = *circles[0];
  EXPECT_EQ(circle.frame.size, (foundation::Size{20, 20}));
  EXPECT_EQ(circle.shape, layout::FillShape::ellipse);
  // The fill is optional and holds one of several kinds, so both facts are established before
  // std::get, which throws on the wrong kind.
  ASSERT_TRUE(circle.fill && std::holds_alternative<layout::AbsoluteGradient>(*circle.fill));
  const auto& gradient = std::get<layout::AbsoluteGradient>(*circle.fill);
  ASSERT_EQ(gradient.stops.size(), 3u);
  EXPECT_EQ(gradient.stops[0].color, sRGB(127, 127, 213));
  EXPECT_EQ(gradient.stops[1].color, sRGB(79, 182, 216));
  EXPECT_EQ(gradient.stops[2].color, sRGB(70, 211, 176));
  // From a top corner of the circle's frame to the opposite bottom corner.
  EXPECT_NEAR(gradient.start.y, circle.frame.minY(), tolerance);
  EXPECT_NEAR(gradient.end.y, circle.frame.maxY(), tolerance);
  // Takes the absolute distance, so the gradient may start from either top corner. A span of 20 is
  // the circle's full width.
  EXPECT_NEAR(std::abs(gradient.end.x - gradient.start.x), 20, tolerance);

  const auto* letter = textNode(widget.root, "ت");
  ASSERT_NE(letter, nullptr);
  EXPECT_EQ(letter->text->color, sRGB(255, 255, 255));
  EXPECT_EQ(letter->text->font.size, 11);
  EXPECT_EQ(letter->text->font.weight, ui::Font::Weight::bold);
  // The letter's own frame is smaller than or different from the circle's, so the centres are
  // compared and not the edges.
  EXPECT_NEAR(letter->frame.midX(), circle.frame.midX(), tolerance);
  EXPECT_NEAR(letter->frame.midY(), circle.frame.midY(), tolerance);

  const auto* name = textNode(widget.root, "توفال");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text->color, ui::Color::primary().resolve(variant.scheme));
  EXPECT_EQ(name->text->font.size, 12) << "the caption style at the default text size";
  EXPECT_EQ(name->text->font.weight, ui::Font::Weight::bold);
}

// Eight instances: two families, two schemes and two system versions.
INSTANTIATE_TEST_SUITE_P(EveryVariant, WidgetHeaderTest, testing::ValuesIn(everyVariant()),
                         [](const auto& param) { return nameOf(param.param); });

}  // namespace
}  // namespace toval::views_test
