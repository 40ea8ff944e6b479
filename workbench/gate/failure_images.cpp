/*
 * Turns one snapshot's drawing and optional reference into PNG files under images/ and fills the
 * matching path and geometry fields of the result. It works in stages that may end early: the
 * drawing first, then the reference and difference image, then three crops. The zoom box depends
 * on the changed bounds, so those are computed before it.
 */
#include "workbench/gate/failure_images.hpp"

#include <algorithm>

#include "platform/render/drawing_engine.hpp"
#include "workbench/gate/image_comparison.hpp"
#include "workbench/output/atomic_file.hpp"

namespace host {

void writeFailureImages(SnapshotResult& result, const render::Image* reference,
                        const render::Image& actual, const std::filesystem::path& folder,
                        double perceptualPrecision) {
  render::Painter& engine = render::drawingEngine().painter();
  const std::string stem = "images/" + result.name;
  result.actualImage = stem + ".actual.png";
  writeFileAtomically(folder / result.actualImage, engine.encodeImage(actual), Keeping::remade);
  if (!reference) return;
  result.referenceImage = stem + ".reference.png";
  result.diffImage = stem + ".diff.png";
  writeFileAtomically(folder / result.referenceImage, engine.encodeImage(*reference),
                      Keeping::remade);
  result.referenceWidth = reference->width;
  result.referenceHeight = reference->height;
  const render::Image diff = differenceImage(*reference, actual, perceptualPrecision);
  writeFileAtomically(folder / result.diffImage, engine.encodeImage(diff), Keeping::remade);
  result.changedBounds = changedBounds(*reference, actual, perceptualPrecision);
  // Without a changed box there is nothing to cut round, so the zoom fields are left untouched.
  if (!result.changedBounds) return;
  const PixelBox& box = *result.changedBounds;
  // Clamping keeps the margin inside the canvas: a box at x 2, 10 wide, on a canvas 100 wide gives
  // left 0 and width 16, not 18.
  const int left = std::max(box.x - kZoomMargin, 0);
  const int top = std::max(box.y - kZoomMargin, 0);
  // Limited by the diff, which covers both images, so the crops share one size even when the
  // images differ.
  result.zoomBox = {left, top, std::min(box.x + box.width + kZoomMargin, diff.width) - left,
                    std::min(box.y + box.height + kZoomMargin, diff.height) - top};
  result.zoomReference = stem + ".zoom.reference.png";
  result.zoomActual = stem + ".zoom.actual.png";
  result.zoomDiff = stem + ".zoom.diff.png";
  writeFileAtomically(folder / result.zoomReference,
                      engine.encodeImage(cropped(*reference, result.zoomBox)), Keeping::remade);
  writeFileAtomically(folder / result.zoomActual,
                      engine.encodeImage(cropped(actual, result.zoomBox)), Keeping::remade);
  writeFileAtomically(folder / result.zoomDiff, engine.encodeImage(cropped(diff, result.zoomBox)),
                      Keeping::remade);
}

}  // namespace host
