#include "platform/engines/module_loader.hpp"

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

LoadedModule::LoadedModule(std::string name) : name_(std::move(name)) {
  // Bound lazily, as the libraries a program links are: binding every function of Pango, Cairo
  // and their libraries up front costs a render more than its text. The modules are linked with
  // no undefined symbol, so none can be missing later.
  handle_ = dlopen(moduleFile(name_).c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* why = dlerror();
    throw loadFailure(name_, why != nullptr ? why : "unknown error");
  }
}

LoadedModule::~LoadedModule() {
  dlclose(handle_);
}

void* LoadedModule::symbol(const char* entry) const {
  void* found = dlsym(handle_, entry);
  if (found == nullptr) throw loadFailure(name_, std::string("it has no entry ") + entry);
  return found;
}

void LoadedModule::throwFromAnotherBuild() const {
  throw loadFailure(name_, "it was built with another interface version");
}

}  // namespace host
