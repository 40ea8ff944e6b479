#pragma once

// What a gate run shows people and CI: an HTML page with the failing groups first (each snapshot's
// reference and actual side by side, in a wipe, blinking and magnified around its changed pixels,
// and what differs in words), an accept control per group that gathers the snapshots to re-record,
// and everything that passed folded away; and JUnit XML.

#include <filesystem>
#include <optional>

#include "platform/render/image.hpp"
#include "workbench/gate/snapshot_gate.hpp"

namespace host {

// Writes the images of a snapshot that did not pass into the report folder's images/: its actual
// drawing and, with a reference, the reference, the diff and the crops of its changed pixels for
// the zoom; names them, and the changed box, in `result`.
void writeFailureImages(SnapshotResult& result, const render::Image* reference,
                        const render::Image& actual, const std::filesystem::path& folder,
                        double perceptualPrecision);

// index.html in `folder`, beside the images the run wrote there; written atomically.
void writeReport(const GateRun& run, const std::filesystem::path& folder);

// One <testcase classname="home|activity" name="SNAPSHOT"> a snapshot (and orphan). One that fails
// the run has a <failure> when it differs from its reference and an <error> when it could not be
// compared (no reference, an unreadable one, a snapshot that cannot be drawn, an orphan), naming
// what differs and the change its group shares; written atomically.
void writeJUnit(const GateRun& run, const std::filesystem::path& file);

}  // namespace host
