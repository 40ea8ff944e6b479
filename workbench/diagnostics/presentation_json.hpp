#pragma once

// What `inspect` prints: the laid-out tree of a drawn presentation and its accessibility
// elements, as JSON.

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/host/surface.hpp"
#include "workbench/diagnostics/surface_findings.hpp"

namespace host {

// With the surface's findings, as surfaceFindings gives them. The document, and as printed.
nlohmann::ordered_json inspectionDocument(const Surface& surface);
std::string inspectionJson(const Surface& surface);

// [{"severity", "code", "node": {"kind", "text", "frame"}, "message", "ratio"}], "text" and "ratio"
// only where they apply.
std::string findingsJson(const std::vector<SurfaceFinding>& findings);

// #RRGGBBAA, each channel rounded to 8 bits.
std::string hexColor(const foundation::RGBA& color);

}  // namespace host
