#pragma once

// What a gate run shows people and CI: an HTML page with the failing groups first (each snapshot's
// reference and actual side by side, in a wipe, blinking and magnified around its changed pixels,
// and what differs in words), an accept control per group that gathers the snapshots to re-record,
// and everything that passed folded away. The pictures it shows are failure_images'; JUnit is
// junit_report's.

#include <filesystem>

#include "workbench/gate/snapshot_gate.hpp"

namespace host {

// index.html in `folder`, beside the images the run wrote there; written atomically.
void writeReport(const GateRun& run, const std::filesystem::path& folder);

}  // namespace host
