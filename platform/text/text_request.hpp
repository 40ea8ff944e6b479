#pragma once

// What text measuring and drawing are asked: a string, its font and the room it may take.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace text {

struct FontSpec {
  double size = 17;  // points
  int weight = 400;  // CSS weights: 400 regular, 600 semibold, 700 bold
  bool rounded = false;
  bool monospacedDigits = false;
  double lineHeight = 0;  // points per line at scale 1; 0: the font's natural line height
  friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

enum class TextAlignment { leading, center, trailing };

// The base direction of the paragraph: the layout direction in force, not a guess from the text.
enum class Direction { leftToRight, rightToLeft };

struct TextRequest {
  std::string text;
  FontSpec font;
  std::optional<double> maxWidth;  // nullopt: the ideal, unconstrained width
  std::optional<int> lineLimit;
  double minimumScaleFactor = 1.0;
  TextAlignment alignment = TextAlignment::leading;
  Direction direction = Direction::leftToRight;
  friend bool operator==(const TextRequest&, const TextRequest&) = default;
};

}  // namespace text

template <>
struct std::hash<text::TextRequest> {
  std::size_t operator()(const text::TextRequest& request) const noexcept;
};
