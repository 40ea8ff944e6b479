// The live preview's answer to a control change, measured from the browser: the time from the
// control's change event to the new picture decoded on the page, in a warm preview process, beside
// the same picture drawn by a fresh `render` process. And a request of the page on a connection of
// its own beside clients that do not behave, beside the same request with no other client.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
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

// A connection to the loopback port, or -1.
int connectTo(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    return fd;
  }
  if (fd >= 0) ::close(fd);
  return -1;
}

// GET `path` on a connection of its own, read to the server's close; false when it does not come
// whole within 30 s.
bool fetched(int port, const std::string& path) {
  const int fd = connectTo(port);
  if (fd < 0) return false;
  const std::string request = "GET " + path +
                              " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                              "\r\nConnection: close\r\n\r\n";
  bool whole = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(request.size());
  std::string answer;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (whole) {
    pollfd polled{fd, POLLIN, 0};
    if (std::chrono::steady_clock::now() > end || ::poll(&polled, 1, 100) < 0) {
      whole = false;
      break;
    }
    char buffer[16384];
    if (polled.revents == 0) continue;
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return whole && answer.rfind("HTTP/1.1 200", 0) == 0;
}

// The page's request (the page, its config or a picture) beside range(0) connections that send
// nothing and range(1) clients that send a byte of their request every 2 s; (0, 0) is the
// baseline. Each iteration opens a connection of its own, as a browser's first requests do.
void BM_PageRequestBesideIdleAndSlowClients(benchmark::State& state, const char* path) {
  Preview preview;
  const auto colon = preview.url.rfind(':');
  if (preview.url.empty() || colon == std::string::npos) {
    state.SkipWithError("the preview did not start");
    return;
  }
  const int port = std::stoi(preview.url.substr(colon + 1));
  fetched(port, path);  // the first picture loads the fonts
  std::vector<int> idle;
  for (int i = 0; i < state.range(0); ++i) idle.push_back(connectTo(port));
  std::vector<int> slow;
  for (int i = 0; i < state.range(1); ++i) slow.push_back(connectTo(port));
  std::atomic<bool> done = false;
  std::thread dripping([&] {
    const std::string request =
        "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
    for (std::size_t at = 0; !done && at < request.size(); ++at) {
      for (const int fd : slow) ::send(fd, request.data() + at, 1, MSG_NOSIGNAL);
      for (int waited = 0; !done && waited < 200; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
  });
  for (auto _ : state) {
    if (!fetched(port, path)) {
      state.SkipWithError("the page's request was not answered within 30 s");
      break;
    }
  }
  done = true;
  dripping.join();
  for (const int fd : idle) ::close(fd);
  for (const int fd : slow) ::close(fd);
}
BENCHMARK_CAPTURE(BM_PageRequestBesideIdleAndSlowClients, config, "/api/config")
    ->Args({0, 0})
    ->Args({200, 13})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(300);
BENCHMARK_CAPTURE(BM_PageRequestBesideIdleAndSlowClients, picture, "/api/render?surface=medium")
    ->Args({0, 0})
    ->Args({200, 13})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(100);
