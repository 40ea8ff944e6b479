// The drawing commands under an address-space limit, as `ulimit -v` sets it: whatever the limit,
// a run draws or fails with one line and exit status 1; it never dies by a signal or hangs.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "tests/robustness/hostile_world.hpp"

namespace robustness {
namespace {

struct Limited {
  bool exited = false;  // else killed by a signal, or hung and killed
  int status = -1;
  int signal = 0;
  std::string err;
};

class AddressSpaceLimitTest : public HostileWorldTest {
 protected:
  // Runs the executable in a child whose address space is limited to `mebibytes`.
  Limited runLimited(std::size_t mebibytes, const std::vector<std::string>& arguments) const {
    std::vector<std::string> words = {TOVAL_WIDGETS_EXE, "--now",    kNow, "--time-zone",
                                      "Asia/Riyadh",     "--locale", "ar"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const fs::path errPath = scratch_ / "stderr";

    const pid_t child = ::fork();
    if (child == 0) {
      const rlimit limit{mebibytes << 20, mebibytes << 20};
      const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int null = ::open("/dev/null", O_WRONLY);
      if (::setrlimit(RLIMIT_AS, &limit) != 0 || err < 0 || null < 0) ::_exit(120);
      ::dup2(null, STDOUT_FILENO);
      ::dup2(err, STDERR_FILENO);
      ::execv(argv[0], argv.data());
      ::_exit(121);
    }
    Limited result;
    int raw = 0;
    // A hang is a failure too: a run that draws takes well under a second.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (::waitpid(child, &raw, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &raw, 0);
        result.err = readFile(errPath) + "(hung)";
        return result;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    result.exited = WIFEXITED(raw);
    result.status = result.exited ? WEXITSTATUS(raw) : -1;
    result.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
    result.err = readFile(errPath);
    return result;
  }
};

// Lines that are not the gallery's progress ("[3/48] name.png").
std::vector<std::string> messageLines(const std::string& err) {
  std::vector<std::string> lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.front() != '[') lines.push_back(line);
  }
  return lines;
}

TEST_F(AddressSpaceLimitTest, EveryLimitEndsInAPictureOrOneLineAndStatusOne) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers reserve more address space than any limit here";
  const fs::path out = scratch_ / "out";
  fs::create_directories(out);
  struct Command {
    const char* label;
    std::vector<std::string> arguments;
  };
  const Command commands[] = {
      {"gallery", {"gallery", "--out", (out / "gallery").string()}},
      {"render", {"render", "--family", "medium", "--out", (out / "medium.png").string()}},
      {"activity",
       {"activity", "--check-in", "2026-12-18T05:30:00Z", "--presentation", "lock-screen", "--out",
        (out / "lock.png").string()}},
      {"inspect",
       {"inspect", "activity", "--check-in", "2026-12-18T05:30:00Z", "--presentation", "expanded"}},
  };
  // From too little to start, through the limits where the font libraries used to stop by a
  // trap or a fault, hang, or draw with fonts missing (60 to 300 MiB), to enough for every command.
  for (const std::size_t mebibytes : {40, 64, 72, 88, 100, 128, 150, 300}) {
    for (const Command& command : commands) {
      SCOPED_TRACE(std::string(command.label) + " under " + std::to_string(mebibytes) + " MiB");
      const Limited result = runLimited(mebibytes, command.arguments);
      ASSERT_TRUE(result.exited) << "signal " << result.signal << "\n" << result.err;
      const auto lines = messageLines(result.err);
      if (result.status == 1) {
        EXPECT_EQ(lines.size(), 1u) << result.err;
      } else {
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(lines.empty()) << result.err;
      }
      // Well above what each draws under a limit: all of them draw.
      if (mebibytes >= 150) {
        EXPECT_EQ(result.status, 0) << result.err;
      }
    }
  }
}

TEST_F(AddressSpaceLimitTest, TooLittleToDrawIsSaidUpFrontAndWritesNothing) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers reserve more address space than any limit here";
  const fs::path gallery = scratch_ / "gallery";
  const Limited result = runLimited(64, {"gallery", "--out", gallery.string()});
  ASSERT_TRUE(result.exited) << result.err;
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("not enough address space to draw the gallery"), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("ulimit -v"), std::string::npos) << result.err;
  EXPECT_FALSE(fs::exists(gallery));
}

}  // namespace
}  // namespace robustness
