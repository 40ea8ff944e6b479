#pragma once

// The `audit` command: a gate with no references, over every input the widgets can meet.
//   audit [--suite FILE] [--allow FILE] [--report DIR] [--json FILE] [--budget N]
// Exit 1 when a fault of severity error is not allowed, 2 for a suite or allow file that does not
// read and a budget that is not a whole number from 1.

#include "workbench/cli/command.hpp"

namespace host {

int runAuditCommand(const Request& request);

}  // namespace host
