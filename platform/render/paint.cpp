/*
 * Builds a gradient paint whose stops are placed by their index.
 */
#include "platform/render/paint.hpp"

namespace render {

LinearGradientPaint LinearGradientPaint::evenlySpaced(const std::vector<foundation::RGBA>& colors,
                                                      foundation::Point start,
                                                      foundation::Point end) {
  LinearGradientPaint paint{{}, start, end};
  // Three colours divide by 2 and land at 0, 0.5 and 1. A single colour divides by 1, not 0, and
  // lands at 0.
  const double last = colors.size() > 1 ? static_cast<double>(colors.size() - 1) : 1;
  for (std::size_t i = 0; i < colors.size(); ++i)
    paint.stops.push_back({colors[i], static_cast<double>(i) / last});
  return paint;
}

}  // namespace render
