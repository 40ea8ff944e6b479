#include "tests/support/executable_run.hpp"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "tests/support/shell_text.hpp"

namespace toval_test {

namespace fs = std::filesystem;

namespace {

// A folder no other run shares, so runs of one test program may go at once.
fs::path privateFolder() {
  std::string pattern = (fs::temp_directory_path() / "toval-run-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a folder for a run under " +
                             fs::temp_directory_path().string());
  }
  return pattern;
}

}  // namespace

Outcome runProgram(const fs::path& program, const std::vector<std::string>& arguments,
                   const RunOptions& options) {
  const fs::path folder = privateFolder();
  const fs::path in = folder / "stdin", out = folder / "stdout", err = folder / "stderr";
  // exec: the program is the shell's process, so a signal that ends it is seen as one.
  std::string command = options.setup + (options.setup.empty() ? "" : " && ") + "exec ";
  if (!options.environment.empty()) command += "env " + options.environment + " ";
  command += quoted(program.string());
  for (const std::string& argument : arguments) command += " " + quoted(argument);
  if (options.input) {
    std::ofstream(in, std::ios::binary) << *options.input;
    command += " <" + quoted(in.string());
  } else {
    command += " </dev/null";
  }
  command += " >" + quoted(out.string()) + " 2>" + quoted(err.string());
  const int raw = std::system(command.c_str());
  Outcome outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(out), readFile(err)};
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return outcome;
}

}  // namespace toval_test
