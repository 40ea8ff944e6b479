#pragma once

// The host clock. A render takes the host's "now", which the host may fix for a run (`--now`) so
// that every presentation of that run, and every test, sees the same instant.

#include "platform/foundation/date.hpp"

namespace foundation {

class Clock {
 public:
  // The calling thread's world scope's instant (world_scope.hpp), else the fixed instant when
  // there is one, else the system clock. Safe from any thread.
  static Date now();

  // Throws std::invalid_argument for NaN, an instant no clock can show.
  static void fix(Date date);
  static void unfix();
  static bool isFixed();
};

}  // namespace foundation
