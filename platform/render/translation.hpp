#pragma once

// A recorded drawing moved as a whole, to compose several drawings on one surface.

#include "platform/foundation/geometry.hpp"
#include "platform/render/display_list.hpp"

namespace render {

// The same operations with every rect, frame and gradient point moved by `offset`.
DisplayList translated(const DisplayList& list, foundation::Point offset);

}  // namespace render
