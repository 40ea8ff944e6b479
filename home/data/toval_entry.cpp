/*
 * Builds a signed-in example entry without reading the store; only its date varies between calls.
 */
#include "home/data/toval_entry.hpp"

#include "platform/foundation/clock.hpp"

namespace toval {

TovalEntry sampleEntry() {
  return TovalEntry{
      .date = foundation::Clock::now(),
      .leaveRemaining = 18,
      .attState = "in",
      .attTime = "08:02",
      .signedOut = false,
  };
}

}  // namespace toval
