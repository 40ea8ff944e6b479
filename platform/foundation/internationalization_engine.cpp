/*
 * Keeps one atomic pointer to the engine, stored at hand-over and dereferenced on each request.
 */
#include "platform/foundation/internationalization_engine.hpp"

#include <atomic>

#include "platform/foundation/broken_invariant.hpp"

namespace foundation {
namespace {

std::atomic<InternationalizationEngine*> handedOver = nullptr;

}  // namespace

void useInternationalization(InternationalizationEngine& engine) {
  // Pairs with the acquire load below: a thread that sees the pointer also sees the engine fully
  // built.
  handedOver.store(&engine, std::memory_order_release);
}

InternationalizationEngine& internationalization() {
  InternationalizationEngine* engine = handedOver.load(std::memory_order_acquire);
  if (engine == nullptr) {
    brokenInvariant(
        "no internationalization engine: the program's entry hands one over with "
        "foundation::useInternationalization");
  }
  return *engine;
}

}  // namespace foundation
