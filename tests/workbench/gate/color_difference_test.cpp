#include "workbench/gate/color_difference.hpp"

#include <gtest/gtest.h>

namespace host {
namespace {

// Pairs from Sharma, Wu and Dalal's test data for CIEDE2000, chosen for the formula's traps:
// the hue of a neutral colour, hues either side of 0°/360°, the blue region's rotation term.
TEST(Ciede2000, MatchesThePublishedTestPairs) {
  struct Case {
    int pair;
    Lab first, second;
    double expected;
  };
  const Case cases[] = {
      {1, {50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
      {2, {50, 3.1571, -77.2803}, {50, 0, -82.7485}, 2.8615},
      {7, {50, 0, 0}, {50, -1, 2}, 2.3669},
      {8, {50, -1, 2}, {50, 0, 0}, 2.3669},
      {13, {50, 2.49, -0.001}, {50, -2.49, 0.0009}, 7.1792},
      {17, {50, 2.5, 0}, {73, 25, -18}, 27.1492},
      {21, {50, 2.5, 0}, {50, 3.1736, 0.5854}, 1.0000},
      {25, {60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
      {26, {63.0109, -31.0961, -5.8663}, {62.8187, -29.7946, -4.0864}, 1.2630},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(ciede2000(c.first, c.second), c.expected, 5e-5) << "pair " << c.pair;
  }
}

TEST(Ciede2000, SRGBColoursLandWhereCIELABPutsThem) {
  struct Case {
    const char* label;
    std::uint8_t r, g, b;
    Lab expected;
  };
  const Case cases[] = {
      {"white", 255, 255, 255, {100, 0, 0}},
      {"black", 0, 0, 0, {0, 0, 0}},
      {"red", 255, 0, 0, {53.2408, 80.0925, 67.2032}},
      {"mid grey", 119, 119, 119, {50.0344, 0, 0}},
  };
  for (const Case& c : cases) {
    const Lab lab = labOf(c.r, c.g, c.b);
    EXPECT_NEAR(lab.lightness, c.expected.lightness, 2e-3) << c.label;
    EXPECT_NEAR(lab.a, c.expected.a, 2e-3) << c.label;
    EXPECT_NEAR(lab.b, c.expected.b, 2e-3) << c.label;
  }
}

TEST(PixelDifference, SeesAlphaAsTheScreenShowsIt) {
  const std::uint8_t clear[4] = {0, 0, 0, 0};
  const std::uint8_t clearRed[4] = {255, 0, 0, 0};  // the colour of a clear pixel is not seen
  const std::uint8_t halfBlack[4] = {0, 0, 0, 128};
  const std::uint8_t black[4] = {0, 0, 0, 255};
  EXPECT_EQ(pixelDifference(clear, clearRed), 0);
  EXPECT_GT(pixelDifference(halfBlack, black), 20);  // over white, grey against black
  EXPECT_NEAR(pixelDifference(clear, black), 100, 1e-4);
}

}  // namespace
}  // namespace host
