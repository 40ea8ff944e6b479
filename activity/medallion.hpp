#pragma once

// The round brand badge: a gradient disc of diameter `size` with the brand's white initial at half
// that size. Left out of the accessibility tree.

#include "platform/ui/view.hpp"

namespace toval {

struct Medallion {
  double size;

  ui::View body() const;
};

}  // namespace toval
