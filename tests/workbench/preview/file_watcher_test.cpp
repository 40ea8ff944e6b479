// The preview's file watcher over a real containers root: a store replaced by a rename is told,
// a writer's temporary beside it is not, whoever names it.

#include "workbench/preview/file_watcher.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

namespace fs = std::filesystem;

TEST(FileWatcherTest, TellsOnAStoreRenamedIntoPlaceNotOnTheTemporaryBeforeIt) {
  const fs::path root = fs::temp_directory_path() / ("toval-watcher-" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path preferences = root / "group.toval/Library/Preferences";
  fs::create_directories(preferences);

  std::mutex mutex;
  std::condition_variable changed;
  int told = 0;
  host::FileWatcher watcher({{root, 3}}, [&] {
    const std::lock_guard lock(mutex);
    ++told;
    changed.notify_all();
  });

  struct Case {
    const char* label;
    const char* temporary;
  };
  const Case cases[] = {
      {"the store writer's, as mkstemp names it", "group.toval.plist.Ab3dE9"},
      {"an atomic file's", ".group.toval.plist.Zx81Qa"},
  };
  for (const Case& c : cases) {
    std::ofstream(preferences / c.temporary) << "a slow write, not yet flushed";
    {
      // Long past the watcher's settling time: a temporary that told would have told by now.
      std::unique_lock lock(mutex);
      changed.wait_for(lock, std::chrono::milliseconds(500), [&] { return told > 0; });
      EXPECT_EQ(told, 0) << c.label;
    }
    fs::rename(preferences / c.temporary, preferences / "group.toval.plist");
    std::unique_lock lock(mutex);
    changed.wait_for(lock, std::chrono::seconds(10), [&] { return told > 0; });
    EXPECT_GT(told, 0) << c.label << ": the rename into place";
    // The rename's own events settle before the next case.
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    lock.lock();
    told = 0;
  }
  fs::remove_all(root);
}

}  // namespace
