/*
 * Each function attaches a colour to a view under its own host key; the argument is const, so
 * callers must use the returned view.
 */
#include "platform/activitykit/activity_modifiers.hpp"

#include <string>

namespace activitykit {

ui::View activityBackgroundTint(const ui::View& view, ui::Color color) {
  return view.hostValue(ui::HostValue{ui::HostValueKey::activityBackgroundTint, color});
}

ui::View activitySystemActionForegroundColor(const ui::View& view, ui::Color color) {
  return view.hostValue(
      ui::HostValue{ui::HostValueKey::activitySystemActionForegroundColor, color});
}

}  // namespace activitykit
