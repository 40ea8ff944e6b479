// A simulation ended part way (SIGINT, SIGTERM, SIGHUP, kill -9) and what it leaves: the private
// copy of the containers root in TMPDIR and the outputs staged in --out go with it, and what a
// killed run cannot remove the next run does, never a live run's. Runs the built executable.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/robustness/hostile_world.hpp"

extern char** environ;

namespace robustness {
namespace {

const fs::path kStore = fs::path(TOVAL_SOURCE_DIR) / "examples" / "scenarios" / "not-checked-in";

class InterruptedSimulationTest : public HostileWorldTest {
 protected:
  void SetUp() override {
    HostileWorldTest::SetUp();
    fs::copy(kStore, containers(), fs::copy_options::recursive);
    fs::create_directories(tmp());
    writeFile(scratch_ / "events.json",
              R"([{"at": "2026-12-01T00:30:00Z", "write": {"widget_leave": 17}}])");
  }

  fs::path tmp() const { return scratch_ / "tmp"; }
  // Where a run into `out` writes its stderr.
  fs::path errorsOf(const fs::path& out) const {
    std::string name = out.lexically_relative(scratch_).string();
    std::replace(name.begin(), name.end(), '/', '-');
    return scratch_ / ("stderr-" + name);
  }

  // A month of the medium widget, long enough to be ended part way; its TMPDIR is tmp().
  pid_t start(const fs::path& out, const std::string& to = "2026-12-31T00:00:00Z") const {
    const std::vector<std::string> arguments = {TOVAL_WIDGETS_EXE,
                                                "--containers",
                                                containers().string(),
                                                "--locale",
                                                "ar",
                                                "--time-zone",
                                                "Asia/Riyadh",
                                                "simulate",
                                                "--family",
                                                "medium",
                                                "--from",
                                                "2026-12-01T00:00:00Z",
                                                "--to",
                                                to,
                                                "--events",
                                                (scratch_ / "events.json").string(),
                                                "--out",
                                                out.string()};
    const std::string err = errorsOf(out).string();
    const std::string tmpdir = "TMPDIR=" + tmp().string();
    // Everything the child needs is made before the fork: after it, only system calls.
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** variable = environ; *variable != nullptr; ++variable) {
      if (std::strncmp(*variable, "TMPDIR=", 7) != 0) envp.push_back(*variable);
    }
    envp.push_back(const_cast<char*>(tmpdir.c_str()));
    envp.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
      // As from a terminal, whatever the test runner ignores or blocks (nohup ignores SIGHUP).
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::signal(signal, SIG_DFL);
      const int errors = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int nothing = ::open("/dev/null", O_RDWR);
      if (errors < 0 || nothing < 0 || ::dup2(errors, 2) < 0 || ::dup2(nothing, 1) < 0 ||
          ::dup2(nothing, 0) < 0) {
        ::_exit(126);
      }
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    return child;
  }

  // Waits until the run has written its first image; false when it ended first.
  bool writing(pid_t child, const fs::path& out) const {
    const fs::path err = errorsOf(out);
    // A bound so a broken run fails the test instead of hanging it, not a measurement.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (std::chrono::steady_clock::now() < deadline) {
      if (readFile(err).find("[1/") != std::string::npos) return true;
      int status = 0;
      if (::waitpid(child, &status, WNOHANG) == child) {
        ADD_FAILURE() << "the run ended first: " << readFile(err);
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  static int endedBy(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : -WEXITSTATUS(status);
  }

  std::vector<std::string> entries(const fs::path& folder) const {
    std::vector<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
      names.push_back(item.path().lexically_relative(folder).string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(InterruptedSimulationTest, ASignalPartWayRemovesThePrivateCopyAndTheStagedOutputs) {
  const auto before = snapshotOf(containers());
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    const fs::path out = scratch_ / ("out-" + std::to_string(signal)) / "day";
    const pid_t child = start(out);
    ASSERT_TRUE(writing(child, out));
    // The copy holds the one suite the widget reads, and only its store's path.
    const std::vector<std::string> copies = entries(tmp());
    ASSERT_FALSE(copies.empty());
    const std::string copy = copies.front();
    EXPECT_EQ(copy.rfind("toval-simulation-" + std::to_string(child) + "-", 0), 0u) << copy;
    const std::vector<std::string> copied = {
        copy, copy + "/group.toval", copy + "/group.toval/Library",
        copy + "/group.toval/Library/Preferences",
        copy + "/group.toval/Library/Preferences/group.toval.plist"};
    EXPECT_EQ(copies, copied);
    ASSERT_EQ(::kill(child, signal), 0);
    EXPECT_EQ(endedBy(child), signal);
    EXPECT_EQ(entries(tmp()), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(out.parent_path())) << entries(out.parent_path()).size();
  }
  EXPECT_EQ(snapshotOf(containers()), before);
}

TEST_F(InterruptedSimulationTest, TheNextRunClearsWhatAKilledRunLeftAndNotALiveRunsCopy) {
  const fs::path out = scratch_ / "day";
  const pid_t killed = start(out);
  ASSERT_TRUE(writing(killed, out));
  ASSERT_EQ(::kill(killed, SIGKILL), 0);
  EXPECT_EQ(endedBy(killed), SIGKILL);
  const auto leftInTmp = fs::directory_iterator(tmp());
  ASSERT_NE(leftInTmp, fs::directory_iterator());
  const fs::path staleCopy = leftInTmp->path();
  fs::path staleOutputs;
  for (const auto& item : fs::directory_iterator(out)) {
    if (item.path().filename().string().starts_with(".toval-simulate-")) staleOutputs = item.path();
  }
  ASSERT_FALSE(staleOutputs.empty());

  const pid_t live = start(scratch_ / "live");
  ASSERT_TRUE(writing(live, scratch_ / "live"));
  fs::path liveCopy;
  for (const auto& item : fs::directory_iterator(tmp())) {
    if (item.path().filename().string().find("-" + std::to_string(live) + "-") !=
        std::string::npos) {
      liveCopy = item.path();
    }
  }
  ASSERT_FALSE(liveCopy.empty());

  // An hour, into the folder the killed run was writing.
  const pid_t next = start(out, "2026-12-01T01:00:00Z");
  EXPECT_EQ(endedBy(next), 0);
  EXPECT_FALSE(fs::exists(staleCopy));
  EXPECT_FALSE(fs::exists(staleOutputs));
  EXPECT_TRUE(fs::exists(liveCopy));
  EXPECT_TRUE(fs::exists(out / "simulation.json"));

  ASSERT_EQ(::kill(live, SIGTERM), 0);
  EXPECT_EQ(endedBy(live), SIGTERM);
  EXPECT_EQ(entries(tmp()), std::vector<std::string>{});
}

// A copy of the whole root read a FIFO (and hung or failed) and a 20 GB file (and filled the
// disk): the run reads neither, under a file-size limit far below them.
TEST_F(InterruptedSimulationTest, TheCopyTakesNothingButTheStoreTheWidgetReads) {
  fs::create_directories(containers() / "group.other");
  ASSERT_EQ(::mkfifo((containers() / "group.other" / "pipe").c_str(), 0600), 0);
  writeFile(containers() / "group.toval" / "Library" / "Caches" / "huge", "");
  fs::resize_file(containers() / "group.toval" / "Library" / "Caches" / "huge",
                  std::uintmax_t{20} << 30);
  const fs::path store =
      containers() / "group.toval" / "Library" / "Preferences" / "group.toval.plist";
  const std::string stored = readFile(store);
  const Outcome result =
      runAfter("trap '' XFSZ; ulimit -f 10240; export TMPDIR=" + quoted(tmp().string()),
               {"simulate", "--family", "small", "--from", "2026-12-01T00:00:00Z", "--to",
                "2026-12-01T03:00:00Z", "--events", (scratch_ / "events.json").string(), "--out",
                (scratch_ / "day").string()});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readFile(store), stored);
  EXPECT_EQ(fs::status(containers() / "group.other" / "pipe").type(), fs::file_type::fifo);
  EXPECT_EQ(entries(tmp()), std::vector<std::string>{});
}

}  // namespace
}  // namespace robustness
