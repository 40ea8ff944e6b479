#include "platform/host/modules/module_loader.hpp"

#include <dlfcn.h>

#include <stdexcept>
#include <system_error>

namespace host {
namespace {

std::filesystem::path moduleFile(const std::string& name) {
  return modulesDirectory() / (name + ".so");
}

std::runtime_error loadFailure(const std::string& name, const std::string& why) {
  return std::runtime_error("cannot load the " + name + " module " + moduleFile(name).string() +
                            ": " + why);
}

}  // namespace

std::filesystem::path modulesDirectory() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    throw std::runtime_error("cannot find the running executable to load its modules: " +
                             error.message());
  }
  return executable.parent_path().parent_path() / "lib" / "toval-widgets";
}

void* loadModuleEntry(const std::string& name, const char* entry) {
  const std::filesystem::path file = moduleFile(name);
  // Bound lazily, as the libraries a program links are: binding every function of Pango, Cairo
  // and their libraries up front costs a render more than its text. The modules are linked with
  // no undefined symbol, so none can be missing later.
  void* handle = dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    throw loadFailure(name, why != nullptr ? why : "unknown error");
  }
  void* found = dlsym(handle, entry);
  if (found == nullptr) throw loadFailure(name, std::string("it has no entry ") + entry);
  return found;
}

void throwModuleFromAnotherBuild(const std::string& name) {
  throw loadFailure(name, "it was built with another interface version");
}

}  // namespace host
