#pragma once

// Values a Live Activity hands to its host instead of drawing them. They travel as ui::HostValue
// entries and reach the host as the resolved view's fields of the same names.

#include <string_view>

#include "platform/ui/color.hpp"
#include "platform/ui/view.hpp"

namespace activitykit {

// activityBackgroundTint(_:): the lock-screen background behind the activity.
ui::View activityBackgroundTint(const ui::View& view, ui::Color color);

// activitySystemActionForegroundColor(_:): the colour of the system's buttons on the activity.
ui::View activitySystemActionForegroundColor(const ui::View& view, ui::Color color);

}  // namespace activitykit
