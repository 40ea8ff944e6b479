/*
 * Links open scopes into a per-thread stack, so they must close on their own thread, in reverse
 * order.
 */
#include "platform/foundation/world_scope.hpp"

#include <cmath>
#include <stdexcept>

namespace foundation {
namespace {

thread_local const ThreadWorld* innermost = nullptr;

}  // namespace

WorldScope::WorldScope(ThreadWorld world) : world_(std::move(world)), outer_(innermost) {
  if (world_.now && std::isnan(world_.now->timeIntervalSinceReferenceDate())) {
    throw std::invalid_argument("the clock cannot be fixed at NaN");
  }
  // Set last: a constructor that throws runs no destructor to undo it.
  innermost = &world_;
}

WorldScope::~WorldScope() {
  innermost = outer_;
}

const ThreadWorld* WorldScope::current() {
  return innermost;
}

}  // namespace foundation
