#pragma once

// A folder a run makes for itself (a private copy of the containers root, the outputs it stages):
// removed when the run is done with it, when it fails, and when the process is ended by SIGINT,
// SIGTERM or SIGHUP. A run killed outright (kill -9) cannot remove it, so its name says whose it
// is, "<prefix>-<pid>-<start>-XXXXXX" with the process's id and start time, and the next run
// making one beside it removes those whose process is gone.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace host {

class RunFolder {
 public:
  // Makes the folder in `parent`, which must exist, after removing the stale folders of `prefix`
  // there: real folders (not links) of this user whose process has ended. With
  // `emptyFoldersUpTo`, removing the folder also removes its parent and the parents above it,
  // up to that one, as long as each is left empty (folders the run made to hold it). Throws
  // std::runtime_error naming the parent when the folder cannot be made.
  RunFolder(const std::filesystem::path& parent, std::string_view prefix,
            std::optional<std::filesystem::path> emptyFoldersUpTo = std::nullopt);
  ~RunFolder();
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // From now on the parents stay, whatever happens to the folder: they hold the run's outputs.
  void keepParents();

 private:
  std::filesystem::path path_;
  std::string absolute_;
  std::string upTo_;  // empty: no parents to remove
  int slot_ = -1;     // in the registry the signal handler reads; -1 when it is full
};

// Whether `name` is a folder name RunFolder makes for `prefix` on behalf of a process that is
// no longer running.
bool isStaleRunFolderName(std::string_view name, std::string_view prefix);

}  // namespace host
