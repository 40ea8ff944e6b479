/*
 * Spreads gradient colours evenly and turns hierarchical levels into real styles by fading the
 * foreground they derive from. Callers of concreteStyle can count on getting a colour or a
 * gradient back.
 */
#include "platform/ui/shape_style.hpp"

#include <utility>

namespace ui {

Gradient::Gradient(std::vector<Color> colors) {
  stops_.reserve(colors.size());
  const std::size_t last = colors.empty() ? 0 : colors.size() - 1;
  for (std::size_t i = 0; i < colors.size(); ++i) {
    // Three colours land at 0, 0.5 and 1; a single colour sits at 0, which also avoids dividing by
    // zero.
    const double location = last == 0 ? 0.0 : static_cast<double>(i) / static_cast<double>(last);
    stops_.push_back({std::move(colors[i]), location});
  }
}

double opacityOf(HierarchicalShapeStyle level) {
  switch (level) {
    case HierarchicalShapeStyle::primary:
      return 1.0;
    case HierarchicalShapeStyle::secondary:
      return 0.6;
    case HierarchicalShapeStyle::tertiary:
      return 0.3;
    case HierarchicalShapeStyle::quaternary:
      return 0.18;
  }
  return 1.0;
}

namespace {

// Must not be given a hierarchical level, on which std::get would throw. A gradient is faded stop
// by stop, keeping its locations and end points.
ShapeStyle atOpacity(const ShapeStyle& style, double opacity) {
  if (const auto* color = std::get_if<Color>(&style)) return color->opacity(opacity);
  const auto& linear = std::get<LinearGradient>(style);
  std::vector<Gradient::Stop> stops = linear.gradient.stops();
  for (auto& stop : stops) stop.color = stop.color.opacity(opacity);
  return LinearGradient{Gradient(std::move(stops)), linear.startPoint, linear.endPoint};
}

}  // namespace

ShapeStyle concreteStyle(const ShapeStyle& style, const std::optional<ShapeStyle>& foreground) {
  const auto* level = std::get_if<HierarchicalShapeStyle>(&style);
  if (level == nullptr) return style;
  // A foreground written straight into the environment may itself be a level; it then derives
  // from the primary colour.
  const ShapeStyle base = foreground ? concreteStyle(*foreground, std::nullopt) : Color::primary();
  return atOpacity(base, opacityOf(*level));
}

}  // namespace ui
