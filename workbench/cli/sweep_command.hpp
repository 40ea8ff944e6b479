#pragma once

// The `sweep` command: a Live Activity presentation through its timer's range.
//   sweep (--state FILE|- | --check-in ISO-8601) --presentation P|all [--from DURATION]
//         [--to DURATION] --out DIR
// Exit status 1 when a frame does not fit, naming the first misfit.

#include <optional>
#include <string_view>

#include "workbench/cli/command.hpp"

namespace host {

int runSweep(const Request& request);

// "90", "90s", "45m", "1h30m", "21h", "-5m", "2.5h": seconds; nullopt for anything else.
std::optional<double> parseDuration(std::string_view text);

}  // namespace host
