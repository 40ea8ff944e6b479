#pragma once

// Colours of the view toolkit. sRGB colours are fixed; the semantic platform colours adapt to the
// colour scheme, with the values listed in color.cpp.

#include <variant>

#include "platform/foundation/geometry.hpp"

namespace ui {

enum class ColorScheme { light, dark };

// The platform's semantic colours, as UIColor names them.
class UIColor {
 public:
  enum class Name { systemBackground, label, secondaryLabel, separator };

  static UIColor systemBackgroundColor() { return UIColor(Name::systemBackground); }
  static UIColor labelColor() { return UIColor(Name::label); }
  static UIColor secondaryLabelColor() { return UIColor(Name::secondaryLabel); }
  static UIColor separatorColor() { return UIColor(Name::separator); }

  Name name() const { return name_; }
  foundation::RGBA resolve(ColorScheme scheme) const;

  friend bool operator==(const UIColor&, const UIColor&) = default;

 private:
  explicit UIColor(Name name) : name_(name) {}
  Name name_;
};

class Color {
 public:
  enum class RGBColorSpace { sRGB };

  // Color(_:red:green:blue:opacity:)
  Color(RGBColorSpace space, double red, double green, double blue, double opacity = 1.0);
  // Color(uiColor:)
  explicit Color(UIColor uiColor);

  static Color white();
  static Color black();
  static Color clear();
  static Color primary();    // the label colour
  static Color secondary();  // the secondary label colour

  // A new colour with its opacity multiplied; the original is unchanged.
  Color opacity(double opacity) const;

  foundation::RGBA resolve(ColorScheme scheme) const;

  // For fixed sRGB colours: their components; nullopt-like checks go through isAdaptive().
  bool isAdaptive() const { return std::holds_alternative<UIColor>(base_); }
  double opacityFactor() const { return opacity_; }

  friend bool operator==(const Color&, const Color&) = default;

 private:
  std::variant<foundation::RGBA, UIColor> base_;
  double opacity_ = 1.0;
};

}  // namespace ui
