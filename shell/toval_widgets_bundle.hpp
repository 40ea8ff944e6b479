#pragma once

// The extension's widget bundle: the home widget, then the Live Activity.

#include "activity/attendance_live_activity_widget.hpp"
#include "platform/widgetkit/widget.hpp"
#include "shell/toval_home_widget.hpp"

namespace toval {

struct TovalWidgetsBundle {
  widgetkit::TupleWidget<TovalHomeWidget, AttendanceLiveActivityWidget> body() const;
};

}  // namespace toval
