#pragma once

// Loading the executable's modules: lib/toval-widgets/<name>.so beside the executable's bin folder,
// as the build and an install lay them out. Only that folder is searched, never the environment or
// the working directory, so no outside input chooses the code that is loaded.

#include <filesystem>
#include <string>

#include "platform/engines/engines.hpp"

namespace host {

// Where the modules of the running executable live.
std::filesystem::path modulesDirectory();

// One module, open while this object lives.
class LoadedModule {
 public:
  // Throws std::runtime_error naming the module file when it is missing or cannot be loaded.
  explicit LoadedModule(std::string name);
  // Closes the module: nothing its engine handed out may outlive it.
  ~LoadedModule();
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  // The engine the module's entry returns for this build's interface version. Throws
  // std::runtime_error naming the module when it lacks the entry or comes from another build.
  template <class Entry>
  auto& engine(const char* entry) const {
    auto* found = reinterpret_cast<Entry>(symbol(entry))(moduleInterfaceVersion);
    if (found == nullptr) throwFromAnotherBuild();
    return *found;
  }

 private:
  void* symbol(const char* entry) const;
  [[noreturn]] void throwFromAnotherBuild() const;

  std::string name_;
  void* handle_ = nullptr;
};

}  // namespace host
