#pragma once

// The gallery: every presentation in every variant as PNG files, with an index.html contact sheet.

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/host/host_world.hpp"
#include "platform/widgetkit/widget_configuration.hpp"
#include "workbench/gate/suite.hpp"

namespace host {

// Draws every snapshot of `suite` as <name>.png in `out`, on several threads, and the page that
// shows them by section; reports progress on stderr. Returns the path of index.html. Throws
// RequestError when `out` cannot be made a folder (a file in its place, say).
std::filesystem::path writeGallery(const Suite& suite, const std::filesystem::path& out);

// The gallery's own suite (makeSuite): the home widget for the world's store and for each scenario
// (every folder of `scenarios` is a containers root of its own), and the Live Activity at a few
// elapsed times.
std::filesystem::path writeGallery(const std::vector<widgetkit::WidgetDescription>& widgets,
                                   const HostWorld& world, const std::filesystem::path& out,
                                   const std::optional<std::filesystem::path>& scenarios);

}  // namespace host
