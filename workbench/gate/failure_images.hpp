#pragma once

// The pictures the report shows of a snapshot that did not pass: its drawing, its reference, the
// difference between them and the three cut round the changed pixels for the zoom.

#include <filesystem>

#include "platform/render/image.hpp"
#include "workbench/gate/snapshot_gate.hpp"

namespace host {

// Pixels around the changed box that the zoom keeps, so that a change is seen in its place.
inline constexpr int kZoomMargin = 4;

// Writes the images of a snapshot that did not pass into the report folder's images/: its actual
// drawing and, with a reference, the reference, the diff and the crops of its changed pixels for
// the zoom; names them, and the changed box, in `result`.
void writeFailureImages(SnapshotResult& result, const render::Image* reference,
                        const render::Image& actual, const std::filesystem::path& folder,
                        double perceptualPrecision);

}  // namespace host
