#pragma once

// The lock-screen presentation of a running attendance activity: the brand badge, the title and
// the check-in time, and the running timer. Right to left whatever the device's language.

#include "platform/foundation/date.hpp"
#include "platform/ui/view.hpp"

namespace toval {

struct LockScreenCard {
  foundation::Date checkIn;

  ui::View body() const;
};

}  // namespace toval
