// The live preview's answer to a control change, measured from the browser: the time from the
// control's change event to the new picture decoded on the page, in a warm preview process, beside
// the same picture drawn by a fresh `render` process.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/headless_chromium.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using toval::testing_support::HeadlessChromium;

const std::vector<std::string> kWorld = {
    "--containers", (fs::path(TOVAL_SOURCE_DIR) / "examples/scenarios/at-work").string(),
    "--now",        "2026-12-18T09:30:00Z",
    "--locale",     "ar",
    "--time-zone",  "Asia/Riyadh"};

pid_t spawn(std::vector<std::string> arguments, int out) {
  arguments.insert(arguments.begin(), TOVAL_WIDGETS_EXE);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (out >= 0) posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// A preview on a free port, and its URL.
struct Preview {
  pid_t pid = -1;
  std::string url;

  Preview() {
    int out[2];
    if (::pipe(out) != 0) return;
    std::vector<std::string> arguments = kWorld;
    arguments.insert(arguments.end(), {"preview", "--port", "0"});
    pid = spawn(arguments, out[1]);
    ::close(out[1]);
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n') url += c;
    ::close(out[0]);
  }
  ~Preview() {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
  }
};

// Flips the colour scheme and resolves with the milliseconds until each picture was on the page.
// It starts once the page has settled: the last change's inspections, sweep and doctor done.
const char* kFlipScheme = R"((async () => {
  const before = Number(document.body.dataset.generation);
  while (document.body.dataset.settled !== String(before))
    await new Promise((resolve) => setTimeout(resolve, 5));
  const scheme = document.getElementById("scheme");
  scheme.value = scheme.value === "dark" ? "light" : "dark";
  scheme.dispatchEvent(new Event("change"));
  while (Number(document.body.dataset.generation) === before)
    await new Promise((resolve) => setTimeout(resolve, 1));
  const drawn = {all: Number(document.body.dataset.redrawMs)};
  for (const figure of document.querySelectorAll("figure[data-surface]"))
    drawn[figure.dataset.surface] = Number(figure.dataset.drawnMs);
  return drawn;
})())";

void BM_ControlChangeInTheBrowser(benchmark::State& state) {
  Preview preview;
  if (preview.url.empty()) {
    state.SkipWithError("the preview did not start");
    return;
  }
  HeadlessChromium browser({.width = 1280, .height = 1400});
  browser.load(preview.url);
  browser.evaluate(R"((async () => {
    while (!document.body.dataset.generation) await new Promise((r) => setTimeout(r, 10));
  })())");
  double medium = 0, all = 0, slowest = 0;
  for (auto _ : state) {
    const nlohmann::json drawn = browser.evaluate(kFlipScheme);
    const double mediumMs = drawn["medium"].get<double>();
    state.SetIterationTime(mediumMs / 1000);
    medium += mediumMs;
    all += drawn["all"].get<double>();
    slowest = std::max(slowest, drawn["all"].get<double>());
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["medium_ms"] = medium / n;
  state.counters["all_seven_ms"] = all / n;
  state.counters["slowest_all_seven_ms"] = slowest;
}
BENCHMARK(BM_ControlChangeInTheBrowser)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60);

// The baseline: the same medium widget drawn by a process of its own, start to exit.
void BM_RenderInAFreshProcess(benchmark::State& state) {
  const fs::path out =
      fs::temp_directory_path() / ("preview-bench-" + std::to_string(::getpid()) + ".png");
  std::vector<std::string> arguments = kWorld;
  arguments.insert(arguments.end(),
                   {"--scheme", "dark", "render", "--family", "medium", "--out", out.string()});
  for (auto _ : state) {
    const pid_t pid = spawn(arguments, -1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("render failed");
  }
  fs::remove(out);
}
BENCHMARK(BM_RenderInAFreshProcess)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();

}  // namespace
