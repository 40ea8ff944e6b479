#pragma once

// The `simulate` command: a day of the home widget.
//   simulate --family small|medium --from ISO-8601 --to ISO-8601 [--events FILE] [--suite NAME]
//            --out DIR
// The events write to a private copy of the suites the widget reads; the store the day starts
// from is never changed.

#include "workbench/cli/command.hpp"

namespace host {

int runSimulate(const Request& request);

}  // namespace host
