/*
 * Defines the small value types that views use to state alignment, direction, axes and edges.
 * Alignment pairs one horizontal and one vertical choice and offers the nine combinations as
 * constants. EdgeSet is a set of bit flags, built with operator| and queried with contains;
 * everything here can be evaluated at compile time.
 */
#pragma once

// Alignment, direction and edge values of the view toolkit. Leading and trailing stay logical until
// layout applies the layout direction in force.

#include <cstdint>

namespace ui {

// Decides which physical side leading means: left under leftToRight, right under rightToLeft.
enum class LayoutDirection { leftToRight, rightToLeft };

enum class HorizontalAlignment { leading, center, trailing };
enum class VerticalAlignment { top, center, bottom };

// A default-constructed value is centred on both axes, the same as Alignment::center.
struct Alignment {
  HorizontalAlignment horizontal = HorizontalAlignment::center;
  VerticalAlignment vertical = VerticalAlignment::center;

  // Only declared here, because the type is still incomplete inside its own body and a constexpr
  // member of it cannot be initialised yet; the definitions follow the struct.
  static const Alignment center;
  static const Alignment leading;
  static const Alignment trailing;
  static const Alignment top;
  static const Alignment bottom;
  static const Alignment topLeading;
  static const Alignment topTrailing;
  static const Alignment bottomLeading;
  static const Alignment bottomTrailing;

  friend bool operator==(const Alignment&, const Alignment&) = default;
};

// Inline lets every source file that includes this header share one definition instead of clashing
// at link time.
inline constexpr Alignment Alignment::center{HorizontalAlignment::center,
                                             VerticalAlignment::center};
// A constant named after one edge stays centred on the other axis, so this one is leading and
// vertically centred.
inline constexpr Alignment Alignment::leading{HorizontalAlignment::leading,
                                              VerticalAlignment::center};
inline constexpr Alignment Alignment::trailing{HorizontalAlignment::trailing,
                                               VerticalAlignment::center};
inline constexpr Alignment Alignment::top{HorizontalAlignment::center, VerticalAlignment::top};
inline constexpr Alignment Alignment::bottom{HorizontalAlignment::center,
                                             VerticalAlignment::bottom};
// The corner constants set both axes, leaving nothing centred.
inline constexpr Alignment Alignment::topLeading{HorizontalAlignment::leading,
                                                 VerticalAlignment::top};
inline constexpr Alignment Alignment::topTrailing{HorizontalAlignment::trailing,
                                                  VerticalAlignment::top};
inline constexpr Alignment Alignment::bottomLeading{HorizontalAlignment::leading,
                                                    VerticalAlignment::bottom};
inline constexpr Alignment Alignment::bottomTrailing{HorizontalAlignment::trailing,
                                                     VerticalAlignment::bottom};

enum class TextAlignment { leading, center, trailing };

enum class Axis { horizontal, vertical };

// The axis a stack lays its children along; a ZStack lays them over each other.
enum class StackAxis { horizontal, vertical, depth };

// Axis.Set: the axes a fitting view measures along.
enum class AxisSet : std::uint8_t { horizontal = 1, vertical = 2, both = 3 };

// Edge.Set, as flags.
enum class EdgeSet : std::uint8_t {
  // Each single edge has its own bit, so sets combine without overlap: horizontal is 2 | 8 = 10,
  // vertical is 1 | 4 = 5, and all is 15. A new edge would need the next free power of two.
  none = 0,
  top = 1,
  leading = 2,
  bottom = 4,
  trailing = 8,
  horizontal = leading | trailing,
  vertical = top | bottom,
  all = top | leading | bottom | trailing,
};

// A scoped enum has no bitwise operators, so the values pass through their underlying type and
// back.
constexpr EdgeSet operator|(EdgeSet a, EdgeSet b) {
  return static_cast<EdgeSet>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
// True only if every bit of `edge` is in `set`: vertical contains top, but top does not contain
// vertical, as 1 & 5 is 1 and not 5. Any set contains `none`.
constexpr bool contains(EdgeSet set, EdgeSet edge) {
  return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(edge)) ==
         static_cast<std::uint8_t>(edge);
}

}  // namespace ui
