/*
 * Carries the state through a keyed record under one key constant, which encode and decode share
 * so that they cannot drift apart; the attributes themselves hold no data.
 */
#include "activity/toval_attendance_attributes.hpp"

#include "platform/activitykit/activity_attributes.hpp"

namespace toval {

// Stops the build here if the type no longer meets the toolkit's requirements.
static_assert(activitykit::ActivityAttributes<TovalAttendanceAttributes>);

void TovalAttendanceAttributes::ContentState::encode(
    foundation::KeyedEncodingContainer& container) const {
  container.encode(checkInDate, checkInDateKey);
}

TovalAttendanceAttributes::ContentState TovalAttendanceAttributes::ContentState::decode(
    const foundation::KeyedDecodingContainer& container) {
  return ContentState{container.decodeDate(checkInDateKey)};
}

void TovalAttendanceAttributes::encode(foundation::KeyedEncodingContainer& /*container*/) const {}

TovalAttendanceAttributes TovalAttendanceAttributes::decode(
    const foundation::JSONDecoder& /*decoder*/, std::string_view /*record*/) {
  return {};
}

}  // namespace toval
