#pragma once

// The commands that ask the extension for data, as JSON on standard output: `widgets`,
// `placeholder`, `snapshot [--preview]` and `timeline`.

#include "workbench/cli/command.hpp"

namespace host {

int runWidgets(const Request& request);
int runPlaceholder(const Request& request);
int runSnapshot(const Request& request);
int runTimeline(const Request& request);

}  // namespace host
