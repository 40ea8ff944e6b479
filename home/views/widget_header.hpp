#pragma once

// The brand line at the top of the home widget: the badge with the brand's initial, then the
// product name. It has no inputs and looks the same for every entry.

#include "platform/ui/view.hpp"

namespace toval {

struct WidgetHeader {
  ui::View body() const;
};

}  // namespace toval
