#pragma once

// A gate run as JSON, for scripts and dashboards (`verify --json FILE`):
// {"schemaVersion", "summary", "counts": {...}, "rendererDifferences": [...],
//  "groups": [{"status", "failing", "recorded", "differences", "snapshots": [NAME]}],
//  "snapshots": [{"name", "kind", "status", "failing", "recorded", "group", "differences",
//                 "changedBounds": {"x", "y", "width", "height"} | null, "findings": [...]}],
//  "orphans": [{"name", "removed"}]}
// A snapshot's "group" indexes "groups" (null for a pass); "changedBounds" is in the image's
// pixels (three a point); "status" is passed, differs, missing, unreadable or undrawable.

#include <string>

#include "workbench/gate/snapshot_gate.hpp"

namespace host {

std::string gateJson(const GateRun& run);

}  // namespace host
