/*
 * Measures how far apart two pixels look. Each pixel is blended over white and over black, each
 * blend goes from sRGB through linear light and XYZ to Lab, and CIEDE2000 compares the two Labs on
 * the same background; the larger result counts. Apart from a lookup table filled on first use,
 * nothing is kept between calls.
 */
#include "workbench/gate/color_difference.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace host {
namespace {

constexpr double kPi = std::numbers::pi;

double degrees(double radians) {
  return radians * 180 / kPi;
}
double radians(double degrees) {
  return degrees * kPi / 180;
}

// sRGB's transfer function, for each of the 256 channel values.
const std::array<double, 256>& linearChannel() {
  // Built on the first call and reused, which saves a pow for each channel of each pixel.
  static const std::array<double, 256> table = [] {
    std::array<double, 256> values{};
    for (int i = 0; i < 256; ++i) {
      const double c = i / 255.0;
      values[static_cast<std::size_t>(i)] =
          c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
    return values;
  }();
  return table;
}

double labCurve(double t) {
  constexpr double kEpsilon = 216.0 / 24389;
  constexpr double kKappa = 24389.0 / 27;
  // The line replaces the cube root near zero, where the root is too steep; both give 6/29 at
  // kEpsilon. At t = 0 it gives 16/116, so black's lightness comes out as exactly 0.
  return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16) / 116;
}

Lab composited(const std::uint8_t* pixel, double background) {
  const double alpha = pixel[3] / 255.0;
  const auto channel = [&](std::uint8_t c) {
    // Rounded back to 8 bits because labOf looks channels up by byte. At alpha 0 only the
    // background is left, so hidden colour values make no difference.
    return static_cast<std::uint8_t>(std::lround(c * alpha + background * (1 - alpha)));
  };
  return labOf(channel(pixel[0]), channel(pixel[1]), channel(pixel[2]));
}

}  // namespace

Lab labOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  const auto& linear = linearChannel();
  const double r = linear[red], g = linear[green], b = linear[blue];
  // sRGB to XYZ, relative to D65's white (0.95047, 1, 1.08883).
  const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
  const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
  const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
  const double fx = labCurve(x), fy = labCurve(y), fz = labCurve(z);
  return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

// Sharma, Wu and Dalal, "The CIEDE2000 color-difference formula: implementation notes,
// supplementary test data, and mathematical observations" (2005), with kL = kC = kH = 1.
double ciede2000(const Lab& first, const Lab& second) {
  const double c1 = std::hypot(first.a, first.b);
  const double c2 = std::hypot(second.a, second.b);
  const double meanC = (c1 + c2) / 2;
  const double meanC7 = std::pow(meanC, 7);
  // Stretches a for colours near grey: g is 0.5 at zero chroma, about 0.15 at 25, and nears 0 for
  // vivid colours.
  const double g = 0.5 * (1 - std::sqrt(meanC7 / (meanC7 + std::pow(25.0, 7))));
  const double a1 = (1 + g) * first.a, a2 = (1 + g) * second.a;
  const double cp1 = std::hypot(a1, first.b), cp2 = std::hypot(a2, second.b);
  const auto hue = [](double b, double a) {
    // A grey has no hue; 0 stands in, and the chroma checks below keep it from counting.
    if (a == 0 && b == 0) return 0.0;
    const double h = degrees(std::atan2(b, a));
    return h < 0 ? h + 360 : h;
  };
  const double hp1 = hue(first.b, a1), hp2 = hue(second.b, a2);

  const double deltaL = second.lightness - first.lightness;
  const double deltaC = cp2 - cp1;
  double deltaHue = 0;
  if (cp1 * cp2 != 0) {
    deltaHue = hp2 - hp1;
    // Takes the short way round the circle: from 350 to 10 degrees is -340, which becomes 20.
    if (deltaHue > 180) deltaHue -= 360;
    if (deltaHue < -180) deltaHue += 360;
  }
  const double deltaH = 2 * std::sqrt(cp1 * cp2) * std::sin(radians(deltaHue / 2));

  const double meanL = (first.lightness + second.lightness) / 2;
  const double meanCp = (cp1 + cp2) / 2;
  // If either colour is grey the sum is left undivided, which is the other colour's hue, since the
  // grey adds 0.
  double meanHue = hp1 + hp2;
  if (cp1 * cp2 != 0) {
    if (std::abs(hp1 - hp2) <= 180) {
      meanHue /= 2;
    } else {
      // Hues more than 180 apart are averaged across 0: 350 and 10 give 0, not 180.
      meanHue = hp1 + hp2 < 360 ? (hp1 + hp2 + 360) / 2 : (hp1 + hp2 - 360) / 2;
    }
  }
  const double t =
      1 - 0.17 * std::cos(radians(meanHue - 30)) + 0.24 * std::cos(radians(2 * meanHue)) +
      0.32 * std::cos(radians(3 * meanHue + 6)) - 0.20 * std::cos(radians(4 * meanHue - 63));
  const double deltaTheta = 30 * std::exp(-std::pow((meanHue - 275) / 25, 2));
  const double meanCp7 = std::pow(meanCp, 7);
  const double rc = 2 * std::sqrt(meanCp7 / (meanCp7 + std::pow(25.0, 7)));
  // Lightness weighs fully at a mean of 50, so black to white stays 100; towards either end the
  // divisor grows to about 1.75.
  const double sl = 1 + 0.015 * std::pow(meanL - 50, 2) / std::sqrt(20 + std::pow(meanL - 50, 2));
  const double sc = 1 + 0.045 * meanCp;
  const double sh = 1 + 0.015 * meanCp * t;
  // Matters around hue 275, the blues, where chroma and hue differences interact; far from it
  // deltaTheta fades to almost 0 and the cross term with it.
  const double rt = -std::sin(radians(2 * deltaTheta)) * rc;
  const double l = deltaL / sl, c = deltaC / sc, h = deltaH / sh;
  return std::sqrt(l * l + c * c + h * h + rt * c * h);
}

double pixelDifference(const std::uint8_t* first, const std::uint8_t* second) {
  // One background can hide a difference: opaque white against a fully transparent pixel is 0 over
  // white but 100 over black.
  return std::max(ciede2000(composited(first, 255), composited(second, 255)),
                  ciede2000(composited(first, 0), composited(second, 0)));
}

}  // namespace host
