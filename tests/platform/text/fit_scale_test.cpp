#include "platform/text/fit_scale.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace text {
namespace {

// A text that fits at every scale up to `threshold`, counting how often it was asked.
struct Threshold {
  double threshold;
  int probes = 0;
  bool operator()(double scale) {
    ++probes;
    return scale <= threshold;
  }
};

TEST(FitScale, TheLargestScaleThatFitsToWithinTheTolerance) {
  struct Case {
    const char* label;
    double fontSize;
    double minimum;
    double threshold;  // fits up to here
    double expected;   // exactly, or (below) to within the tolerance
    bool exact;
  };
  const Case cases[] = {
      {"fits unscaled", 20, 0.5, 1.0, 1.0, true},
      {"fits only above the range", 20, 0.5, 3.0, 1.0, true},
      {"no minimum scale factor", 20, 1.0, 0.2, 1.0, true},
      {"nothing fits: the minimum", 20, 0.5, 0.4, 0.5, true},
      {"fits exactly at the minimum", 20, 0.5, 0.5, 0.5, true},
      {"between, large font", 40, 0.5, 0.731, 0.731, false},
      {"between, small font", 11, 0.3, 0.4567, 0.4567, false},
      {"just below 1", 17, 0.5, 0.999, 0.999, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Threshold fits{c.threshold};
    const double scale = fitScale({.fontSize = c.fontSize, .minimumScaleFactor = c.minimum},
                                  [&](double s) { return fits(s); });
    if (c.exact) {
      EXPECT_EQ(scale, c.expected);
    } else {
      EXPECT_LE(scale, c.threshold) << "the answer must fit";
      EXPECT_LT((c.threshold - scale) * c.fontSize, 0.05) << "within 0.05 points of the best";
    }
  }
}

TEST(FitScale, AGoodEstimateSettlesInTwoProbesAndABadOneCostsNothingExtra) {
  const double threshold = 0.6237;
  // Without a guess: 1, the minimum, then halving down to 0.05 points at 20 points.
  Threshold plain{threshold};
  const double bisected =
      fitScale({.fontSize = 20, .minimumScaleFactor = 0.5}, [&](double s) { return plain(s); });

  // A guess just below the answer, as the width ratio gives for one line: it fits, and one step
  // up does not, which closes the range at once.
  Threshold guided{threshold};
  const double estimated = fitScale(
      {.fontSize = 20, .minimumScaleFactor = 0.5}, [&](double s) { return guided(s); },
      [] { return std::optional<double>(0.623); });
  EXPECT_DOUBLE_EQ(estimated, 0.623);
  EXPECT_EQ(guided.probes, 4);
  EXPECT_GT(plain.probes, guided.probes + 2);
  EXPECT_LT((threshold - bisected) * 20, 0.05);

  // Guesses outside the range, or none, leave the plain search as it was.
  for (const std::optional<double> guess :
       {std::optional<double>(7.0), std::optional<double>(-1.0),
        std::optional<double>(std::nan("")), std::optional<double>()}) {
    Threshold wild{threshold};
    const double scale = fitScale(
        {.fontSize = 20, .minimumScaleFactor = 0.5}, [&](double s) { return wild(s); },
        [&] { return guess; });
    EXPECT_EQ(scale, bisected);
    EXPECT_EQ(wild.probes, plain.probes);
  }
}

}  // namespace
}  // namespace text
