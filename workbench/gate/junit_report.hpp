#pragma once

// A gate run as JUnit XML, as CI systems read test results.

#include <filesystem>

#include "workbench/gate/snapshot_gate.hpp"

namespace host {

// One <testcase classname="home|activity" name="SNAPSHOT"> a snapshot (and orphan). One that fails
// the run has a <failure> when it differs from its reference and an <error> when it could not be
// compared (no reference, an unreadable one, a snapshot that cannot be drawn, an orphan), naming
// what differs and the change its group shares; written atomically.
void writeJUnit(const GateRun& run, const std::filesystem::path& file);

}  // namespace host
