#pragma once

// A gradient's stop once its colour is resolved for the scheme in force: the one stop type that
// resolving, layout and drawing pass along unchanged. (Gradient::Stop, before resolving, holds a
// Color that may still adapt to the scheme.)

#include "platform/foundation/geometry.hpp"

namespace ui {

struct GradientStop {
  foundation::RGBA color;
  double location = 0;  // 0 at the start point, 1 at the end point
  friend bool operator==(const GradientStop&, const GradientStop&) = default;
};

}  // namespace ui
