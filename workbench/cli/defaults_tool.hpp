#pragma once

// The host's `defaults` command: reads and writes a suite's store like the phone's own tool.
//   defaults read SUITE [KEY]      the store as JSON, or one value
//   defaults write SUITE KEY (-int N | -float X | -string S | -bool B | -date ISO-8601 | VALUE)
//   defaults delete SUITE [KEY]    one key, or every key
// Writes are atomic and in the binary form; writing creates the suite's container when missing.

#include <ostream>
#include <string>
#include <vector>

#include "workbench/cli/command.hpp"

namespace host {

// The words after `defaults`; the exit status.
int runDefaults(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

// The command's row: its words are the request's.
int runDefaultsCommand(const Request& request);

}  // namespace host
