#pragma once

// The host's `preview` command: a live page on the loopback that draws every presentation as its
// inputs change (see preview_site.hpp). Prints the page's URL as the first line of standard
// output, reports on stderr, and stops cleanly on SIGINT or SIGTERM.

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "platform/host/host_world.hpp"
#include "platform/widgetkit/widget_configuration.hpp"

namespace host {

struct PreviewOptions {
  int port = 8717;
  std::string scenarios;
  std::string stateFile;
};

void addPreviewOptions(CLI::App& command, PreviewOptions& options);

// Serves until a signal; returns the exit status.
int runPreview(const PreviewOptions& options, const HostWorld& world,
               const std::vector<widgetkit::WidgetDescription>& widgets);

}  // namespace host
