#pragma once

// Animated PNG (APNG) files made of PNG files as frames. Debian's libpng reads and writes no APNG
// chunks, so the acTL, fcTL and fdAT chunks are written here around the frames' own compressed
// data, which is copied, not decoded: assembling costs a copy and a checksum per frame.

#include <string>
#include <vector>

namespace render {

// An APNG that shows the frames in order, each for `frameSeconds` (to the millisecond, at most
// 65.535 s), looping forever. The first frame is the canvas and the still image of readers without
// APNG; every other frame is drawn at its top left over a cleared canvas, so it may be smaller.
// Throws std::invalid_argument when there is no frame, a frame is not a PNG, is larger than the
// first, is interlaced or paletted, or differs from the first in bit depth or colour type.
std::string animatedPng(const std::vector<std::string>& framePngs, double frameSeconds);

}  // namespace render
