#pragma once

// A private copy of a containers root, so a simulation can write to the stores it reads without
// changing the ones it started from. Removed, with everything written to it, when destroyed.

#include <filesystem>

namespace host {

class PrivateContainers {
 public:
  // Copies `root` (a missing root copies as an empty one) into a new folder under the system's
  // temporary folder; symbolic links are copied as links, so a store that is a link stays one and
  // is read as empty and refused for writing, as in place. Throws std::runtime_error naming what
  // failed, leaving nothing behind.
  explicit PrivateContainers(const std::filesystem::path& root);
  ~PrivateContainers();
  PrivateContainers(const PrivateContainers&) = delete;
  PrivateContainers& operator=(const PrivateContainers&) = delete;

  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

}  // namespace host
