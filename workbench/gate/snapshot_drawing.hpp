#pragma once

// A snapshot's pixels, drawn when first needed. Beside a decoded reference of their size they are
// drawn and compared in one pass, and when they are the reference's bytes the reference stands for
// them: most snapshots of a run are their references to the byte.

#include <stdexcept>

#include "platform/host/surface.hpp"
#include "platform/render/image.hpp"
#include "platform/render/pixel_size.hpp"

namespace host {

// A drawing that failed, told apart from a reference that cannot be read.
struct DrawingFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class SnapshotDrawing {
 public:
  // Draws into `pixels`, which outlives it and keeps its memory for the next. Throws DrawingFailed
  // for a surface of no pixel or too many.
  SnapshotDrawing(const Surface& surface, render::Image& pixels);

  int width() const { return size_.width; }
  int height() const { return size_.height; }

  // The drawing as rasterize gives it. Throws DrawingFailed.
  const render::Image& pixels();
  // Whether the drawing is `reference`'s pixels byte for byte; a reference that is stands for the
  // drawing from then on, so it must outlive this. Throws DrawingFailed.
  bool same(const render::Image& reference);

 private:
  const Surface& surface_;
  render::Image& pixels_;
  render::PixelSize size_;
  bool drawn_ = false;
  const render::Image* same_ = nullptr;
};

}  // namespace host
