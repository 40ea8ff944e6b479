#pragma once

// What a shape is filled with: one colour, or a linear gradient between two points.

#include <variant>
#include <vector>

#include "platform/foundation/geometry.hpp"
#include "platform/ui/gradient_stop.hpp"

namespace render {

struct SolidPaint {
  foundation::RGBA color;
  friend bool operator==(const SolidPaint&, const SolidPaint&) = default;
};

// Colours are interpolated along the line from `start` to `end` (absolute points) and held at the
// end colours beyond it.
struct LinearGradientPaint {
  std::vector<ui::GradientStop> stops;
  foundation::Point start;
  foundation::Point end;

  // Stops spread evenly from 0 to 1 in the order given (Gradient(colors:)).
  static LinearGradientPaint evenlySpaced(const std::vector<foundation::RGBA>& colors,
                                          foundation::Point start, foundation::Point end);
  friend bool operator==(const LinearGradientPaint&, const LinearGradientPaint&) = default;
};

using Paint = std::variant<SolidPaint, LinearGradientPaint>;

}  // namespace render
