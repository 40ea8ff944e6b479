/*
 * Holds one process-wide pointer to the drawing engine, set by the program's entry and read back
 * as a reference; the engine is not owned.
 */
#include "platform/render/drawing_engine.hpp"

#include <atomic>

#include "platform/foundation/broken_invariant.hpp"

namespace render {
namespace {

std::atomic<DrawingEngine*> handedOver = nullptr;

}  // namespace

void useDrawing(DrawingEngine& engine) {
  // Pairs with the acquire load in drawingEngine, so a thread that sees the pointer also sees the
  // engine's construction finished.
  handedOver.store(&engine, std::memory_order_release);
}

DrawingEngine& drawingEngine() {
  DrawingEngine* engine = handedOver.load(std::memory_order_acquire);
  if (engine == nullptr) {
    foundation::brokenInvariant(
        "no drawing engine: the program's entry hands one over with render::useDrawing");
  }
  return *engine;
}

}  // namespace render
