/*
 * Builds RunFolder objects in a real scratch directory and then looks at the disk: one test checks
 * what constructing a second folder clears from a shared parent, the other what disappears when
 * the object leaves scope. The fixture hands over an empty scratch directory and deletes it
 * afterwards. A run's folder name carries a process id and a start time, so the first test cuts
 * both from a live folder's name and builds near misses from them. The live folder has to stay in
 * scope until the last check.
 */
#include "workbench/time/run_folder.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace host {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPrefix = "toval-test";

class RunFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    scratch_ =
        fs::temp_directory_path() / ("toval-run-folder-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(scratch_);
    fs::create_directories(scratch_);
  }
  void TearDown() override { fs::remove_all(scratch_); }

  fs::path scratch_;
};

// The id of a process that has ended.
long endedProcess() {
  // Waiting for the child reaps it, so by the return its id no longer belongs even to a zombie.
  // The child leaves by _exit, which skips the exit handlers and buffered output it inherited from
  // the test process.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

TEST_F(RunFolderTest, ClearsTheFoldersOfRunsThatAreGoneAndNothingElse) {
  const fs::path parent = scratch_ / "parent";
  fs::create_directories(parent);
  const RunFolder live(parent, kPrefix);
  // "toval-test-<pid>-<start>-XXXXXX": this process's id and start time.
  const std::string name = live.path().filename().string();
  // Seven characters are the hyphen and the six-character suffix: "toval-test-412-9000-aB3dE9"
  // gives `ours` "toval-test-412-9000" and `start` "9000".
  const std::string ours = name.substr(0, name.size() - 7);
  const std::string start = ours.substr(ours.rfind('-') + 1);
  const std::string gone =
      std::string(kPrefix) + "-" + std::to_string(endedProcess()) + "-" + start;
  // The id is that of this living process but the start is one higher, 9001 for 9000, so the id
  // alone cannot decide whether a run is gone.
  const std::string reused =
      ours.substr(0, ours.rfind('-') + 1) + std::to_string(std::stoull(start) + 1);

  enum class Kind { folder, file, link };
  struct Case {
    const char* label;
    std::string name;
    Kind kind;
    bool kept;
  };
  const Case cases[] = {
      {"a folder of a run that has ended", gone + "-abcdef", Kind::folder, false},
      {"a folder of an earlier process with this id", reused + "-abcdef", Kind::folder, false},
      {"a folder of this run", ours + "-abcdef", Kind::folder, true},
      {"a link named as a run's folder", gone + "-linked", Kind::link, true},
      {"a file named as a run's folder", gone + "-afile0", Kind::file, true},
      {"a name one character longer", gone + "-abcdefg", Kind::folder, true},
      {"another prefix", "toval-tests-" + gone.substr(std::string(kPrefix).size() + 1) + "-abcdef",
       Kind::folder, true},
      {"no start time", std::string(kPrefix) + "-" + std::to_string(endedProcess()) + "-abcdef",
       Kind::folder, true},
  };
  // The link's target lies outside `parent` and holds a file, so a clearing that followed the link
  // would show in the last check.
  const fs::path target = scratch_ / "target";
  fs::create_directories(target);
  std::ofstream(target / "kept") << "kept";
  for (const Case& c : cases) {
    const fs::path path = parent / c.name;
    switch (c.kind) {
      case Kind::folder:
        fs::create_directories(path / "Library");
        std::ofstream(path / "Library" / "file") << "x";
        break;
      case Kind::file:
        std::ofstream(path) << "x";
        break;
      case Kind::link:
        fs::create_directory_symlink(target, path);
        break;
    }
  }

  // Construction does the clearing, so the entries must be laid out before this line.
  const RunFolder next(parent, kPrefix);
  for (const Case& c : cases) {
    // symlink_status looks at the link itself; plain exists would answer for its target.
    EXPECT_EQ(fs::exists(fs::symlink_status(parent / c.name)), c.kept) << c.label;
  }
  EXPECT_TRUE(fs::exists(live.path()));
  EXPECT_TRUE(fs::exists(target / "kept"));
}

TEST_F(RunFolderTest, GoesWithTheEmptyFoldersMadeForIt) {
  struct Case {
    const char* label;
    bool keepParents;
    bool otherFile;  // beside the run's folder
    bool keptMade;   // the folders made for it remain
  };
  const Case cases[] = {
      {"done", false, false, false},
      {"its parents kept", true, false, true},
      {"a parent holding another file", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path made = scratch_ / "made";
    fs::create_directories(made / "out");
    // Declared outside the block because the path is needed after `run` is destroyed.
    fs::path folder;
    {
      RunFolder run(made / "out", ".toval-test", made);
      folder = run.path();
      std::ofstream(folder / "image.png") << "png";
      fs::create_directories(folder / "nested");
      if (c.otherFile) std::ofstream(made / "out" / "notes.txt") << "notes";
      if (c.keepParents) run.keepParents();
    }
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(fs::exists(made / "out"), c.keptMade);
    EXPECT_TRUE(fs::exists(scratch_));
    fs::remove_all(made);
  }
}

}  // namespace
}  // namespace host
