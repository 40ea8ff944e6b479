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

// The same rows on pages no taller than `pageHeight` points (a row taller than that has a page
// of its own); one empty page for no pictures.
std::vector<Surface> stripPages(const std::vector<StripPicture>& pictures, double rowWidth,
                                double pageHeight);

// A page of a long day's strip: 4096 pixels at stripScale, 52 MiB of pixels at 1600 points
// wide; a surface may not pass 32767 pixels on a side, which a fortnight of reloads did.
inline constexpr double stripPageHeight = 2048;

// The scale strips are written at: 2x keeps a day of pictures readable at a third of the 3x
// pixels, and writing it costs less than half a 3x write.
inline constexpr double stripScale = 2;

}  // namespace host
