#include "platform/foundation/clock.hpp"

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/foundation/world_scope.hpp"

namespace foundation {
namespace {

// One word for "fixed or not, and at what": NaN means the system clock, so a reader never sees a
// flag from one call beside a value from another.
std::atomic<double> fixedSeconds{std::numeric_limits<double>::quiet_NaN()};
static_assert(std::atomic<double>::is_always_lock_free);

Date systemNow() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count();
  return Date::fromTimeIntervalSince1970(static_cast<double>(nanoseconds) / 1e9);
}

}  // namespace

Date Clock::now() {
  if (const ThreadWorld* world = WorldScope::current(); world && world->now) return *world->now;
  const double fixed = fixedSeconds.load(std::memory_order_acquire);
  return std::isnan(fixed) ? systemNow() : Date(fixed);
}

void Clock::fix(Date date) {
  if (std::isnan(date.timeIntervalSinceReferenceDate())) {
    throw std::invalid_argument("the clock cannot be fixed at NaN");
  }
  fixedSeconds.store(date.timeIntervalSinceReferenceDate(), std::memory_order_release);
}

void Clock::unfix() {
  fixedSeconds.store(std::numeric_limits<double>::quiet_NaN(), std::memory_order_release);
}

bool Clock::isFixed() {
  return !std::isnan(fixedSeconds.load(std::memory_order_acquire));
}

}  // namespace foundation
