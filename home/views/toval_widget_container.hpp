#pragma once

// The outermost view of the home widget: gives it the system background, as a container background
// from 17.0 on and as a padded full-bleed background before.

#include "home/data/toval_entry.hpp"
#include "platform/ui/view.hpp"

namespace toval {

struct TovalWidgetContainer {
  TovalEntry entry;

  ui::View body() const;
};

}  // namespace toval
