#pragma once

// The commands that draw one presentation: `render` and `activity` write its image, `inspect
// widget` and `inspect activity` print its laid-out tree, accessibility elements and findings.

#include "workbench/cli/command.hpp"

namespace host {

int runRender(const Request& request);
int runActivity(const Request& request);
int runInspectWidget(const Request& request);
int runInspectActivity(const Request& request);

}  // namespace host
