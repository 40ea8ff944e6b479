#include "home/views/palette.hpp"

namespace toval {

namespace {

ui::Color sRGB(int red, int green, int blue) {
  return ui::Color(ui::Color::RGBColorSpace::sRGB, red / 255.0, green / 255.0, blue / 255.0, 1.0);
}

}  // namespace

// Each member is a function-local static: C++ runs its initialiser exactly once, and concurrent
// first readers wait for it to finish, which is the one-time guard each member needs of its own.

const ui::Color& brandMint() {
  static const ui::Color color = sRGB(70, 211, 176);
  return color;
}

const ui::Color& brandNavy() {
  static const ui::Color color = sRGB(13, 18, 28);
  return color;
}

const ui::Color& brandBlue() {
  static const ui::Color color = sRGB(43, 71, 119);
  return color;
}

const ui::Color& brandGreen() {
  static const ui::Color color = sRGB(15, 123, 99);
  return color;
}

const ui::LinearGradient& brandGradient() {
  static const ui::LinearGradient gradient{
      .gradient = ui::Gradient(
          std::vector<ui::Color>{sRGB(127, 127, 213), sRGB(79, 182, 216), sRGB(70, 211, 176)}),
      .startPoint = ui::UnitPoint::topLeading,
      .endPoint = ui::UnitPoint::bottomTrailing,
  };
  return gradient;
}

}  // namespace toval
