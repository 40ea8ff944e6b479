#pragma once

// The commands over a suite of snapshots: `gallery` draws them with a contact sheet, `verify`
// compares them with their references and `record` records them as references.

#include "workbench/cli/command.hpp"

namespace host {

int runGallery(const Request& request);
int runVerify(const Request& request);
int runRecord(const Request& request);

}  // namespace host
