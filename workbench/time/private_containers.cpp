#include "workbench/time/private_containers.hpp"

#include <stdlib.h>

#include <stdexcept>
#include <string>
#include <system_error>

namespace host {

PrivateContainers::PrivateContainers(const std::filesystem::path& root) {
  std::string folder =
      (std::filesystem::temp_directory_path() / "toval-simulation-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) {
    throw std::runtime_error("cannot make a private copy of the containers root in " +
                             std::filesystem::temp_directory_path().string());
  }
  root_ = folder;
  std::error_code error;
  if (std::filesystem::is_directory(root, error)) {
    std::filesystem::copy(
        root, root_,
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks,
        error);
    if (error) {
      const std::string why = error.message();
      std::filesystem::remove_all(root_, error);
      throw std::runtime_error("cannot copy the containers root " + root.string() + ": " + why);
    }
  }
}

PrivateContainers::~PrivateContainers() {
  std::error_code error;
  std::filesystem::remove_all(root_, error);
}

}  // namespace host
