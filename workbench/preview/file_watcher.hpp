#pragma once

// Follows folders on disk with inotify and calls back, on a thread of its own, once a burst of
// changes has settled. A store or a state file is replaced by a rename (the phone's writer and
// `defaults` both do), so it is the folders that are followed, not the files; and folders that do
// not exist yet (a container made later, its Library/Preferences) are taken up as they appear.

#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

namespace host {

class FileWatcher {
 public:
  struct Tree {
    std::filesystem::path folder;
    int depth;  // how many levels of folders inside it are followed too
  };

  // A containers root holds <suite>/Library/Preferences/<suite>.plist: a tree of depth 3. Throws
  // std::system_error when inotify cannot be had.
  FileWatcher(std::vector<Tree> trees, std::function<void()> changed);
  ~FileWatcher();
  FileWatcher(const FileWatcher&) = delete;
  FileWatcher& operator=(const FileWatcher&) = delete;

 private:
  void follow();
  void run();

  std::vector<Tree> trees_;
  std::function<void()> changed_;
  int inotify_ = -1;
  int wake_ = -1;  // an eventfd that ends the thread
  std::thread thread_;
};

}  // namespace host
