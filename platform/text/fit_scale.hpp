#pragma once

// The search behind minimumScaleFactor: how far a text's font shrinks to fit its room. Pure, so it
// is tested with any notion of fitting; the Pango measurer supplies its own.

#include <functional>
#include <optional>

namespace text {

struct FitScaleSearch {
  double fontSize = 0;            // points at scale 1
  double minimumScaleFactor = 1;  // the smallest scale allowed, in (0, 1]
  double tolerance = 0.05;        // points of font size the answer may lie below the best
};

// The largest scale in [minimumScaleFactor, 1] at which `fits(scale)` holds, to within the
// tolerance; the factor itself when nothing fits (the text then truncates at the smallest size).
// `fits` must hold at every scale below one at which it holds. `estimate`, asked only when the
// answer lies strictly between the two ends, may offer a near guess, which one probe a tolerance
// step away then confirms; a guess outside the range is ignored.
double fitScale(const FitScaleSearch& search, const std::function<bool(double scale)>& fits,
                const std::function<std::optional<double>()>& estimate = {});

}  // namespace text
