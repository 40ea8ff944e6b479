/*
 * Finds by bisection how far text must shrink to fit. Both ends are tried first, so the search
 * starts with low known to fit and high known not to, and each probe keeps that true.
 */
#include "platform/text/fit_scale.hpp"

namespace text {

double fitScale(const FitScaleSearch& search, const std::function<bool(double scale)>& fits,
                const std::function<std::optional<double>()>& estimate) {
  if (search.minimumScaleFactor >= 1 || fits(1)) return 1;
  const double floor = search.minimumScaleFactor;
  if (!fits(floor)) return floor;
  const double step = search.tolerance / search.fontSize;
  double low = floor, high = 1;  // fits at low, not at high
  const auto probe = [&](double scale) {
    if (!(scale > low && scale < high)) return;
    (fits(scale) ? low : high) = scale;
  };
  if (estimate) {
    if (const auto guess = estimate()) {
      probe(*guess);
      // At size 20 and tolerance 0.05 the step is 0.0025: if a guess of 0.8 fits, 0.8025 is tried
      // next, and its failure leaves little or nothing to bisect.
      probe(low == *guess ? *guess + step : *guess - step);
    }
  }
  while ((high - low) * search.fontSize > search.tolerance) probe((low + high) / 2);
  return low;
}

}  // namespace text
