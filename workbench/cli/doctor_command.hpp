#pragma once

// The `doctor` command: what the widgets will make of the shared store and of a state record.
//   doctor [--state FILE|-] [--strict] [--json]
// It only reads. Exit 0 when it could look, whatever it found; with --strict, 1 when any finding
// is a warning or an error.

#include "workbench/cli/command.hpp"

namespace host {

int runDoctor(const Request& request);

}  // namespace host
