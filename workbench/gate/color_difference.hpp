#pragma once

// How different two colours look: CIEDE2000 over CIELAB (D65), the measure the snapshot gate's
// perceptual precision is stated in.

#include <cstdint>

namespace host {

struct Lab {
  double lightness = 0;
  double a = 0;
  double b = 0;
};

// An 8-bit sRGB colour in CIELAB, D65 white.
Lab labOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// ΔE00: 0 for the same colour, about 1 at the smallest difference people notice, 100 from black
// to white.
double ciede2000(const Lab& first, const Lab& second);

// ΔE00 of two straight RGBA pixels as seen over white and over black, the larger: colours that
// differ only in alpha differ as much as they would on screen.
double pixelDifference(const std::uint8_t* first, const std::uint8_t* second);

}  // namespace host
