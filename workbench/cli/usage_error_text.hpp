#pragma once

// The one line a usage error prints, for the errors whose CLI11 text does not say what to fix.

#include <CLI/CLI.hpp>
#include <string>

namespace host {

// CLI11 reports a missing command before the word or option it could not place ("A subcommand is
// required" for `toval-widgets rendr`): this names that word instead, or lists the commands.
std::string usageErrorText(const CLI::App& app, const CLI::ParseError& error);

}  // namespace host
