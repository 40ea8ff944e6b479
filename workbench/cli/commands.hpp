#pragma once

// Every command of the command line, in the order its help lists them, and the world's options,
// which are given before the command and set the host's simulated world for it.

#include <vector>

#include "platform/host/world_settings.hpp"
#include "workbench/cli/command.hpp"

namespace host {

const std::vector<Command>& commands();

struct WorldOption {
  Option option;
  WorldSetting setting;
};

const std::vector<WorldOption>& worldOptions();

}  // namespace host
