#pragma once

// What `inspect` prints: the laid-out tree of a drawn presentation and its accessibility
// elements, as JSON.

#include <string>

#include "platform/host/surface.hpp"

namespace host {

std::string inspectionJson(const Surface& surface);

// #RRGGBBAA, each channel rounded to 8 bits.
std::string hexColor(const foundation::RGBA& color);

}  // namespace host
