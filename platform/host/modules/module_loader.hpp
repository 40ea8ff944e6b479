#pragma once

// Loading the executable's modules: lib/toval-widgets/<name>.so beside the executable's bin folder,
// as the build and an install lay them out. Only that folder is searched, never the environment or
// the working directory, so no outside input chooses the code that is loaded.

#include <filesystem>
#include <string>

namespace host {

// Where the modules of the running executable live.
std::filesystem::path modulesDirectory();

// Loads the module and returns the table its entry hands out for this build's interface version.
// The module stays loaded for the life of the process. Throws std::runtime_error naming the module
// file when it is missing, cannot be loaded, lacks the entry or comes from another build.
const void* loadModuleTable(const std::string& name, const char* entry);

}  // namespace host
