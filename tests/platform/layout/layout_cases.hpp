/*
 * Turns a table of views and hand-computed frames into checks on the layout engine. For each case
 * and direction a view is built, resolved with that direction in its environment, laid out on the
 * case's surface with a fake text measurer, and searched by node id for the frames to compare.
 * Nodes that a case does not list go unchecked. The small helpers also serve tests that run their
 * own loops.
 */
#pragma once

// Runs geometry cases in both layout directions: each expected frame is written for left to right
// and mirrored across the surface for right to left.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/layout/layout.hpp"
#include "platform/ui/resolved_view.hpp"
#include "platform/ui/view.hpp"
#include "tests/platform/layout/fake_text_measurer.hpp"

namespace layout::testing {

using foundation::Point;
using foundation::Rect;
using foundation::Size;

inline Rect rect(double x, double y, double width, double height) {
  return Rect{Point{x, y}, Size{width, height}};
}

// The right edge becomes the left one: on a 200 wide surface, x 70 with width 20 turns into 200 -
// 90 = 110.
inline Rect mirrored(const Rect& frame, double surfaceWidth) {
  return rect(surfaceWidth - frame.maxX(), frame.minY(), frame.width(), frame.height());
}

inline ::testing::AssertionResult framesMatch(const Rect& actual, const Rect& expected) {
  constexpr double tolerance = 1e-6;
  const bool equal = std::abs(actual.minX() - expected.minX()) < tolerance &&
                     std::abs(actual.minY() - expected.minY()) < tolerance &&
                     std::abs(actual.width() - expected.width()) < tolerance &&
                     std::abs(actual.height() - expected.height()) < tolerance;
  if (equal) return ::testing::AssertionSuccess();
  const auto show = [](const Rect& r) {
    return "(" + std::to_string(r.minX()) + ", " + std::to_string(r.minY()) + ", " +
           std::to_string(r.width()) + " x " + std::to_string(r.height()) + ")";
  };
  return ::testing::AssertionFailure()
         << "frame " << show(actual) << ", expected " << show(expected);
}

inline const char* nameOf(ui::LayoutDirection direction) {
  return direction == ui::LayoutDirection::rightToLeft ? "right to left" : "left to right";
}

inline ui::ResolvedView resolveIn(const ui::View& view, ui::LayoutDirection direction) {
  ui::EnvironmentValues environment;
  environment.layoutDirection = direction;
  return ui::resolve(view, environment);
}

struct ExpectedFrame {
  int id;  // the resolved node, by preorder index
  Rect leftToRight;
};

struct GeometryCase {
  std::string name;
  // A builder rather than a view, called once per direction so that each run resolves a newly
  // built view.
  std::function<ui::View()> view;
  Size surface;
  std::vector<ExpectedFrame> frames;
};

inline void expectGeometry(const std::vector<GeometryCase>& cases) {
  for (const auto& c : cases) {
    for (const auto direction :
         {ui::LayoutDirection::leftToRight, ui::LayoutDirection::rightToLeft}) {
      SCOPED_TRACE(c.name + ", " + nameOf(direction));
      const ui::ResolvedView resolved = resolveIn(c.view(), direction);
      FakeTextMeasurer measurer;
      const LaidOutNode root = layOut(resolved.root, Rect{Point{}, c.surface}, measurer);
      for (const auto& expected : c.frames) {
        const LaidOutNode* node = findNode(root, expected.id);
        // A fatal assertion, since the node is dereferenced below. It returns from this function,
        // so the remaining cases are skipped too.
        ASSERT_NE(node, nullptr) << "node " << expected.id << " was not laid out";
        const Rect frame = direction == ui::LayoutDirection::rightToLeft
                               ? mirrored(expected.leftToRight, c.surface.width)
                               : expected.leftToRight;
        EXPECT_TRUE(framesMatch(node->frame, frame)) << "node " << expected.id << " " << node->kind;
      }
    }
  }
}

// "x" repeated: with the fake measurer, 6 points per character.
inline std::string xs(int count) {
  // The count must not be negative: the cast would turn it into a huge length.
  return std::string(static_cast<std::size_t>(count), 'x');
}

// Resolves to two nodes, the frame and the rectangle inside it, so a block uses up two preorder
// ids.
inline ui::View block(double width, double height) {
  return ui::Rectangle().frame(width, height);
}

}  // namespace layout::testing
