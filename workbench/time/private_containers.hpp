#pragma once

// A private copy of a containers root, so a simulation can write to the stores it reads without
// changing the ones it started from. It holds only the suites the run opens, each brought in as
// the widget (or an event) first opens it, and of each only what a store's open reads: the
// container, Library/Preferences and the store file. Anything else in the root (another app's
// container, a FIFO, a 20 GB file) is never read. Removed, with everything written to it, when
// destroyed or when the process is ended by a signal (run_folder.hpp).

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/host_world.hpp"
#include "workbench/time/run_folder.hpp"

namespace host {

class PrivateContainers {
 public:
  // Makes an empty private root in the system's temporary folder, after clearing copies that
  // killed runs left there. Throws std::runtime_error naming what failed.
  explicit PrivateContainers(std::filesystem::path source);
  PrivateContainers(const PrivateContainers&) = delete;
  PrivateContainers& operator=(const PrivateContainers&) = delete;

  const std::filesystem::path& root() const { return folder_.path(); }

  // `world` with the private root, each suite copied in as it is first opened there; the
  // containers outlive every use of it.
  HostWorld world(HostWorld world);

  // The suites opened in the private root so far, in the order first opened.
  std::vector<std::string> suitesOpened() const;

 private:
  // Copies what an open of `suite` reads from the source root. A link is copied as a link (a
  // store that is one stays one: read as empty and refused for writing, as in place), a store
  // larger than a store may be as a sparse file of its size, a FIFO or device as a FIFO. Throws
  // std::runtime_error naming what could not be copied.
  void bring(std::string_view suite);

  std::filesystem::path source_;
  RunFolder folder_;
  mutable std::mutex bringing_;
  std::vector<std::string> opened_;
};

}  // namespace host
