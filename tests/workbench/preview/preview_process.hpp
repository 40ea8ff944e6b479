#pragma once

// A running `preview` of the built executable, for the tests that talk to it: its first line of
// output read, stopped by SIGTERM when dropped; under an address-space limit when given one, as
// `ulimit -v` sets it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace preview_testing {

namespace fs = std::filesystem;

class PreviewProcess {
 public:
  PreviewProcess(const fs::path& root, std::vector<std::string> arguments,
                 std::optional<std::size_t> addressSpace = std::nullopt) {
    std::vector<std::string> all = {TOVAL_WIDGETS_EXE, "--containers", root.string(), "--now",
                                    "2026-12-18T09:30:00Z"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int out[2];
    EXPECT_EQ(::pipe(out), 0);
    static int started = 0;
    errPath_ = root.parent_path() / ("preview-stderr-" + std::to_string(++started));
    if (addressSpace) {
      // Only what is safe between fork and exec in a process with threads.
      pid_ = ::fork();
      if (pid_ == 0) {
        const rlimit limit{*addressSpace, *addressSpace};
        const int err = ::open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (::setrlimit(RLIMIT_AS, &limit) != 0 || err < 0 || ::dup2(out[1], STDOUT_FILENO) < 0 ||
            ::dup2(err, STDERR_FILENO) < 0) {
          ::_exit(120);
        }
        ::close(out[0]);
        ::execv(argv[0], argv.data());
        ::_exit(121);
      }
      EXPECT_GT(pid_, 0);
    } else {
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
      posix_spawn_file_actions_addclose(&actions, out[0]);
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath_.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
      EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
      posix_spawn_file_actions_destroy(&actions);
    }
    ::close(out[1]);
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n') firstLine_ += c;
    ::close(out[0]);
  }

  ~PreviewProcess() {
    if (pid_ > 0) stop(SIGTERM);
  }

  const std::string& firstLine() const { return firstLine_; }
  std::string errors() const {
    std::ifstream in(errPath_);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The exit status after `signal`, or after the process ended by itself; a process still
  // running after 20 seconds is killed, and fails as such.
  int stop(int signal) {
    if (signal != 0) ::kill(pid_, signal);
    int status = 0;
    for (int waited = 0; ::waitpid(pid_, &status, WNOHANG) == 0; ++waited) {
      if (waited == 2000) ::kill(pid_, SIGKILL);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
  std::string firstLine_;
  fs::path errPath_;
};

// host:port of a printed URL.
inline std::pair<std::string, int> authorityOf(const std::string& url) {
  std::smatch match;
  if (!std::regex_match(url, match, std::regex(R"(http://(127\.0\.0\.1):(\d+)/)"))) return {};
  return {match[1], std::stoi(match[2])};
}

}  // namespace preview_testing
