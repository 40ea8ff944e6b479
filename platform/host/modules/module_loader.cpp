#include "platform/host/modules/module_loader.hpp"

#include <dlfcn.h>

#include <stdexcept>
#include <system_error>

#include "platform/host/modules/module_interface.hpp"

namespace host {

std::filesystem::path modulesDirectory() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    throw std::runtime_error("cannot find the running executable to load its modules: " +
                             error.message());
  }
  return executable.parent_path().parent_path() / "lib" / "toval-widgets";
}

const void* loadModuleTable(const std::string& name, const char* entry) {
  const std::filesystem::path file = modulesDirectory() / (name + ".so");
  const auto failure = [&](const std::string& why) {
    return std::runtime_error("cannot load the " + name + " module " + file.string() + ": " + why);
  };
  // Bound lazily, as the libraries a program links are: binding every function of Pango, Cairo
  // and their libraries up front costs a render more than its text. The modules are linked with
  // no undefined symbol, so none can be missing later.
  void* handle = dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    throw failure(why != nullptr ? why : "unknown error");
  }
  const auto moduleEntry = reinterpret_cast<ModuleEntry>(dlsym(handle, entry));
  if (moduleEntry == nullptr) throw failure(std::string("it has no entry ") + entry);
  const void* table = moduleEntry(moduleInterfaceVersion);
  if (table == nullptr) throw failure("it was built with another interface version");
  return table;
}

}  // namespace host
