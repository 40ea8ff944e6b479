#pragma once

// Loading the executable's modules: lib/toval-widgets/<name>.so beside the executable's bin folder,
// as the build and an install lay them out. Only that folder is searched, never the environment or
// the working directory, so no outside input chooses the code that is loaded.

#include <filesystem>
#include <string>

#include "platform/host/modules/engines.hpp"

namespace host {

// Where the modules of the running executable live.
std::filesystem::path modulesDirectory();

// Loads the module, for the life of the process, and returns its entry. Throws
// std::runtime_error naming the module file when it is missing, cannot be loaded or lacks the
// entry.
void* loadModuleEntry(const std::string& name, const char* entry);

// Throws std::runtime_error: the module's entry refused this build's interface version.
[[noreturn]] void throwModuleFromAnotherBuild(const std::string& name);

// The engine the module's entry returns for this build's interface version. Throws
// std::runtime_error as loadModuleEntry does, and when the module comes from another build.
template <class Entry>
auto* loadModuleEngine(const std::string& name, const char* entry) {
  auto* engine = reinterpret_cast<Entry>(loadModuleEntry(name, entry))(moduleInterfaceVersion);
  if (engine == nullptr) throwModuleFromAnotherBuild(name);
  return engine;
}

}  // namespace host
