#pragma once

// Fills: colours, the hierarchical foreground levels and linear gradients.

#include <optional>
#include <variant>
#include <vector>

#include "platform/ui/color.hpp"

namespace ui {

struct UnitPoint {
  double x = 0;
  double y = 0;

  static const UnitPoint zero;
  static const UnitPoint center;
  static const UnitPoint leading;
  static const UnitPoint trailing;
  static const UnitPoint top;
  static const UnitPoint bottom;
  static const UnitPoint topLeading;
  static const UnitPoint topTrailing;
  static const UnitPoint bottomLeading;
  static const UnitPoint bottomTrailing;

  friend bool operator==(const UnitPoint&, const UnitPoint&) = default;
};

inline constexpr UnitPoint UnitPoint::zero{0, 0};
inline constexpr UnitPoint UnitPoint::center{0.5, 0.5};
inline constexpr UnitPoint UnitPoint::leading{0, 0.5};
inline constexpr UnitPoint UnitPoint::trailing{1, 0.5};
inline constexpr UnitPoint UnitPoint::top{0.5, 0};
inline constexpr UnitPoint UnitPoint::bottom{0.5, 1};
inline constexpr UnitPoint UnitPoint::topLeading{0, 0};
inline constexpr UnitPoint UnitPoint::topTrailing{1, 0};
inline constexpr UnitPoint UnitPoint::bottomLeading{0, 1};
inline constexpr UnitPoint UnitPoint::bottomTrailing{1, 1};

class Gradient {
 public:
  struct Stop {
    Color color;
    double location;
    friend bool operator==(const Stop&, const Stop&) = default;
  };

  // Gradient(colors:): stops spread evenly from 0 to 1; a single colour sits at 0.
  explicit Gradient(std::vector<Color> colors);
  // Gradient(stops:)
  explicit Gradient(std::vector<Stop> stops) : stops_(std::move(stops)) {}

  const std::vector<Stop>& stops() const { return stops_; }

  friend bool operator==(const Gradient&, const Gradient&) = default;

 private:
  std::vector<Stop> stops_;
};

struct LinearGradient {
  Gradient gradient;
  UnitPoint startPoint;
  UnitPoint endPoint;

  friend bool operator==(const LinearGradient&, const LinearGradient&) = default;
};

// The levels of the foreground style in force; HierarchicalShapeStyle::secondary derives from the
// current foreground and is not Color::secondary().
enum class HierarchicalShapeStyle { primary, secondary, tertiary, quaternary };

using ShapeStyle = std::variant<Color, HierarchicalShapeStyle, LinearGradient>;

// The opacity a level applies to the style it derives from: 1, 0.6, 0.3 and 0.18. Secondary at 60%
// of the primary label colour stays distinct from Color::secondary(), a grey of its own.
double opacityOf(HierarchicalShapeStyle level);

// What `style` stands for under the foreground style in force (none: the primary colour): a
// hierarchical level becomes that foreground at the level's opacity (a gradient's every stop);
// colours and gradients stand for themselves.
ShapeStyle concreteStyle(const ShapeStyle& style, const std::optional<ShapeStyle>& foreground);

}  // namespace ui
