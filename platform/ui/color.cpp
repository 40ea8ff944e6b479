/*
 * Turns the toolkit's colours into drawable RGBA values for a light or dark scheme. A Color holds
 * either fixed components or a semantic UIColor, plus an opacity factor; nothing is looked up or
 * clamped until resolve, so one adaptive Color serves both schemes.
 */
#include "platform/ui/color.hpp"

namespace ui {
namespace {

// Maps a byte to 0...1: 0x3C is 60, which gives about 0.235.
constexpr double channel(int value) {
  return value / 255.0;
}

constexpr foundation::RGBA rgb(int red, int green, int blue, double alpha = 1.0) {
  return {channel(red), channel(green), channel(blue), alpha};
}

// The stand-in platform's adaptive colours (light, dark). One place for them all.
struct Adaptive {
  foundation::RGBA light;
  foundation::RGBA dark;
};

constexpr Adaptive adaptive(UIColor::Name name) {
  switch (name) {
    case UIColor::Name::systemBackground:
      return {rgb(0xFF, 0xFF, 0xFF), rgb(0x00, 0x00, 0x00)};
    case UIColor::Name::label:
      return {rgb(0x00, 0x00, 0x00), rgb(0xFF, 0xFF, 0xFF)};
    case UIColor::Name::secondaryLabel:
      return {rgb(0x3C, 0x3C, 0x43, 0.6), rgb(0xEB, 0xEB, 0xF5, 0.6)};
    case UIColor::Name::separator:
      return {rgb(0x3C, 0x3C, 0x43, 0.29), rgb(0x54, 0x54, 0x58, 0.6)};
  }
  // Reached only by a value that is none of the named colours.
  return {};
}

// Components outside 0...1 (and NaN) are clamped so that every resolved colour is drawable.
double unit(double value) {
  // NaN fails the first comparison and so becomes 0; testing for `value < 0` first would let it
  // through.
  return value > 0 ? (value < 1 ? value : 1.0) : 0.0;
}

}  // namespace

foundation::RGBA UIColor::resolve(ColorScheme scheme) const {
  const Adaptive colors = adaptive(name_);
  return scheme == ColorScheme::dark ? colors.dark : colors.light;
}

// The base keeps alpha 1 and the opacity goes into the factor, so fixed and adaptive colours fade
// by the same rule.
Color::Color(RGBColorSpace, double red, double green, double blue, double opacity)
    : base_(foundation::RGBA{red, green, blue, 1.0}), opacity_(opacity) {}

Color::Color(UIColor uiColor) : base_(uiColor) {}

Color Color::white() {
  return Color(RGBColorSpace::sRGB, 1, 1, 1);
}
Color Color::black() {
  return Color(RGBColorSpace::sRGB, 0, 0, 0);
}
Color Color::clear() {
  return Color(RGBColorSpace::sRGB, 0, 0, 0, 0);
}
Color Color::primary() {
  return Color(UIColor::labelColor());
}
Color Color::secondary() {
  return Color(UIColor::secondaryLabelColor());
}

Color Color::opacity(double opacity) const {
  Color copy = *this;
  copy.opacity_ *= opacity;
  return copy;
}

foundation::RGBA Color::resolve(ColorScheme scheme) const {
  const foundation::RGBA base = std::holds_alternative<UIColor>(base_)
                                    ? std::get<UIColor>(base_).resolve(scheme)
                                    : std::get<foundation::RGBA>(base_);
  // The factor scales the colour's own alpha: secondary at opacity 0.5 resolves to 0.6 * 0.5 =
  // 0.3. Clamping comes after the product.
  return {unit(base.red), unit(base.green), unit(base.blue), unit(base.alpha * opacity_)};
}

}  // namespace ui
