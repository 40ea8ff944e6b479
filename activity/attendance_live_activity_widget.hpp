#pragma once

// The Live Activity widget: how a running attendance activity is drawn on the lock screen and in
// the four Dynamic Island presentations.

#include "activity/toval_attendance_attributes.hpp"
#include "platform/activitykit/activity_configuration.hpp"

namespace toval {

struct AttendanceLiveActivityWidget {
  activitykit::ActivityConfiguration<TovalAttendanceAttributes> body() const;
};

}  // namespace toval
