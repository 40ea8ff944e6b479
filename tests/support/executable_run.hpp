#pragma once

// The one way tests run a built program as its users do: through sh, every argument quoted, with
// what it printed and its exit status captured.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace toval_test {

struct Outcome {
  int status;  // the exit status; -1 when killed by a signal
  std::string out;
  std::string err;
};

struct RunOptions {
  // Shell commands that apply to the run alone ("ulimit -t 60", "cd DIR"); when they fail, the
  // program does not run.
  std::string setup;
  // Words for env(1) before the program, as sh takes them: "TZ=JST-9", "-u CI LANG=C".
  std::string environment;
  std::optional<std::string> input;  // standard input; without it, /dev/null
};

// Its standard streams go through files of a folder of its own, removed afterwards, so a run
// leaves nothing in the folders a test looks at.
Outcome runProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                   const RunOptions& options = {});

}  // namespace toval_test
