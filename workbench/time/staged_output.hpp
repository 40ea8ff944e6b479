#pragma once

// The files a command writes into a folder of the user's (`simulate --out`, `sweep --out`): first
// into a folder of its own inside it, moved into place only once every one is written, so a run
// that fails or is ended by a signal leaves the folder as it found it. Moving in removes what an
// earlier run of the same command wrote there and this one does not write again; it removes or
// replaces nothing else.

#include <filesystem>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "workbench/time/run_folder.hpp"

namespace host {

class StagedOutput {
 public:
  // Makes `out`, and the folders above it, when missing (removed again unless the run's files
  // are moved in). Throws RequestError naming the folder when it cannot be made.
  StagedOutput(const std::filesystem::path& out, std::string_view command);

  // Where the run writes its files.
  const std::filesystem::path& folder() const { return staging_->path(); }

  // Runs `write`, which writes into folder(); a failure it throws names the output folder, not
  // the folder of our own that is removed with it, and is a RequestError.
  void writing(const std::function<void()>& write) const;

  // Moves each of `written` (file names in folder(), `listing` among them and moved last, being
  // the file that names the others) into the output folder. `earlier`: the files an earlier
  // run there wrote, as its listing names them; of those, the ones not written again are
  // removed, when they are files (never a link or a folder). Throws RequestError, having moved
  // nothing, when a file to move in would replace one that is not in `earlier`. SIGINT, SIGTERM
  // and SIGHUP wait until it is done.
  void commit(const std::vector<std::string>& written, std::string_view listing,
              const std::vector<std::string>& earlier);

  // The earlier run's listing in `out`, when it is a regular file of JSON no larger than a
  // listing of ours can be; nullopt otherwise (nothing there is then taken for ours).
  static std::optional<nlohmann::json> earlierListing(const std::filesystem::path& out,
                                                      std::string_view listing);

 private:
  std::filesystem::path out_;
  std::string command_;
  std::optional<RunFolder> staging_;
};

}  // namespace host
