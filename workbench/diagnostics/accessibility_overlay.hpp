#pragma once

// The accessibility overlay of a drawn surface, as the phone's accessibility snapshot tools draw
// it: each accessibility element's frame outlined and numbered in reading order on the image, and
// beside it a legend of the numbers with their labels. For a right-to-left surface the legend
// stands to the image's left and reads right to left.

#include "platform/host/host_world.hpp"
#include "platform/host/surface.hpp"

namespace host {

// A new surface: the image, its outlines and numbers, and the legend. Elements without a frame
// are listed, marked as not on screen.
Surface accessibilityOverlay(const Surface& surface, const HostWorld& world);

}  // namespace host
