#pragma once

// The brand's initial letter alone, in the brand colour: what the compact leading and the minimal
// Dynamic Island presentations show. Announced as the product name, not as the bare letter.

#include "platform/ui/font.hpp"
#include "platform/ui/view.hpp"

namespace toval {

struct BrandInitial {
  ui::Font font;

  ui::View body() const;
};

}  // namespace toval
