#pragma once

// The result of layout: one frame per drawn element, with what drawing needs. Frames are absolute,
// in points, origin at the top left of the surface, after right-to-left mirroring.

#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/foundation/geometry.hpp"
#include "platform/text/text_measurer.hpp"
#include "platform/ui/alignment.hpp"
#include "platform/ui/font.hpp"
#include "platform/ui/gradient_stop.hpp"

namespace layout {

struct AbsoluteGradient {
  std::vector<ui::GradientStop> stops;
  foundation::Point
      start;  // physical points; the unit points are mapped under the layout direction
  foundation::Point end;
  friend bool operator==(const AbsoluteGradient&, const AbsoluteGradient&) = default;
};

using Fill = std::variant<foundation::RGBA, AbsoluteGradient>;

enum class FillShape { rectangle, ellipse };

struct LaidOutText {
  text::TextRequest request;  // what was measured, at the width it was placed in
  std::string shownText;      // after truncation
  double scale = 1.0;         // the font scale a minimum scale factor applied
  ui::ResolvedFont font;
  foundation::RGBA color;
};

struct LaidOutNode {
  int id = 0;  // the resolved node it comes from
  std::string_view kind;
  foundation::Rect frame;
  // The direction in force where it is laid out: which edge of it is leading.
  ui::LayoutDirection layoutDirection = ui::LayoutDirection::leftToRight;
  std::optional<LaidOutText> text;
  std::optional<Fill> fill;
  FillShape shape =
      FillShape::rectangle;  // where the fill goes: the frame, or its inscribed circle
  std::vector<LaidOutNode> children;
};

}  // namespace layout
