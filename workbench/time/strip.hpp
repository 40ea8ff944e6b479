#pragma once

// Several drawn surfaces side by side on one sheet, each with a caption under it: a timer's sweep,
// a day of reloads.

#include <string>
#include <vector>

#include "platform/host/surface.hpp"

namespace host {

struct StripPicture {
  const Surface* surface;
  std::string caption;   // one line, left to right
  bool flagged = false;  // outlined in red: a picture the reader should look at
};

// Pictures in order, left to right, in rows no wider than `rowWidth` points (a picture wider than
// that has a row of its own). Only the drawing and size of the result are set.
Surface stripOf(const std::vector<StripPicture>& pictures, double rowWidth = 1600);

// The scale strips are written at: 2x keeps a day of pictures readable at a third of the 3x
// pixels, and writing it costs less than half a 3x write.
inline constexpr double stripScale = 2;

}  // namespace host
