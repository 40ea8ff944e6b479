#pragma once

// The host's `preview` command: a live page on the loopback that draws every presentation as its
// inputs change (see preview_site.hpp). Prints the page's URL as the first line of standard
// output, reports on stderr, and stops cleanly on SIGINT or SIGTERM.

#include "workbench/cli/command.hpp"

namespace host {

// Serves until a signal; returns the exit status.
int runPreview(const Request& request);

}  // namespace host
