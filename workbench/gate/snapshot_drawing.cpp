/*
 * Sizes a surface at construction and draws it on the first pixels() or same() call, whose success
 * settles whether the caller's buffer or a matching reference serves the later calls.
 */
#include "workbench/gate/snapshot_drawing.hpp"

#include "platform/host/device.hpp"
#include "platform/render/drawing_engine.hpp"

namespace host {
namespace {

// Whatever drawing throws, as DrawingFailed.
template <class Draw>
auto guarded(Draw&& draw) {
  try {
    return draw();
  } catch (const std::exception& error) {
    throw DrawingFailed(error.what());
  }
}

}  // namespace

SnapshotDrawing::SnapshotDrawing(const Surface& surface, render::Image& pixels)
    : surface_(surface),
      pixels_(pixels),
      size_(guarded([&] { return render::pixelSize(surface.size, deviceScale); })) {}

const render::Image& SnapshotDrawing::pixels() {
  if (same_) return *same_;
  if (!drawn_) {
    guarded([&] {
      render::drawingEngine().painter().rasterize(surface_.drawing, surface_.size, deviceScale,
                                                  pixels_);
      return 0;
    });
    // Reached only once rasterize has returned, so after a throw the next call draws again.
    drawn_ = true;
  }
  return pixels_;
}

bool SnapshotDrawing::same(const render::Image& reference) {
  if (same_) return same_ == &reference || *same_ == reference;
  if (drawn_) return pixels_ == reference;
  const bool exactly = guarded([&] {
    return render::drawingEngine().painter().drawsExactly(surface_.drawing, surface_.size,
                                                          deviceScale, reference, pixels_);
  });
  if (exactly) {
    // drawn_ stays false, as pixels_ is not relied on after a match; pixels() therefore tests
    // same_ first.
    same_ = &reference;
  } else {
    // Relies on drawsExactly leaving the whole drawing in pixels_ on a mismatch, so pixels() need
    // not rasterize again.
    drawn_ = true;
  }
  return exactly;
}

}  // namespace host
