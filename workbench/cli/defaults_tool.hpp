#pragma once

// The host's `defaults` command: reads and writes a suite's store like the phone's own tool.
//   defaults read SUITE [KEY]      the store as JSON, or one value
//   defaults write SUITE KEY [TYPE] VALUE   TYPE: -int, -float, -string, -bool, -date; else text
//   defaults delete SUITE [KEY]    one key, or every key
// Writes are atomic and in the binary form; writing creates the suite's container when missing.

#include <ostream>
#include <string>
#include <vector>

#include "workbench/cli/command.hpp"

namespace host {

// The tool's forms, as its help lists them: every value type it takes, under each of its names.
inline constexpr const char* defaultsForms =
    "  defaults read SUITE [KEY]\n"
    "  defaults write SUITE KEY [TYPE] VALUE, where TYPE is -int or -integer, -float,\n"
    "    -string, -bool or -boolean (true, false, yes, no, 1, 0), -date (ISO-8601);\n"
    "    without a TYPE the value is stored as text, as the phone's tool does\n"
    "  defaults delete SUITE [KEY]";

// The words after `defaults`; the exit status.
int runDefaults(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

// The command's row: its words are the request's.
int runDefaultsCommand(const Request& request);

}  // namespace host
