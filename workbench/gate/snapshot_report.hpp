#pragma once

// What a gate run shows people and CI: an HTML page with the failures first (reference, actual,
// diff and what differs in words) and the passes folded away, and JUnit XML.

#include <filesystem>

#include "workbench/gate/snapshot_gate.hpp"

namespace host {

// index.html in `folder`, beside the images the run wrote there; written atomically.
void writeReport(const GateRun& run, const std::filesystem::path& folder);

// One <testcase classname="home|activity" name="SNAPSHOT"> a snapshot (and orphan), with a
// <failure> naming what differs for each one that fails the run; written atomically.
void writeJUnit(const GateRun& run, const std::filesystem::path& file);

}  // namespace host
