#pragma once

// A headless Chromium for tests of what a browser shows: open a file:// or http:// page, run a
// script in it, read back JSON. The browser is Debian's `chromium`, found through the environment
// variable TOVAL_CHROMIUM or on PATH, and driven over its DevTools pipe (no port is opened). Each
// instance has a fresh, empty profile that is removed when it closes.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace toval::testing_support {

struct ChromiumError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The browser to run: $TOVAL_CHROMIUM when set, else the first of `chromium`, `chromium-browser`
// on PATH.
std::optional<std::filesystem::path> findChromium();

// "file:///..." for an absolute or relative path.
std::string fileUrl(const std::filesystem::path& path);

class HeadlessChromium {
 public:
  struct Options {
    // The page's viewport in CSS pixels, and device pixels per CSS pixel.
    int width = 1024;
    int height = 768;
    double deviceScaleFactor = 1;
    // How long any one step (start, load, a script) may take before it is an error.
    std::chrono::milliseconds timeout{30'000};
  };

  // Starts the browser with one blank page; throws ChromiumError when none is found or it fails.
  HeadlessChromium();
  explicit HeadlessChromium(Options options);
  ~HeadlessChromium();
  HeadlessChromium(const HeadlessChromium&) = delete;
  HeadlessChromium& operator=(const HeadlessChromium&) = delete;

  // Navigates the page and returns after its load event (images included). A page that does not
  // load (a missing file, a refused connection) is a ChromiumError.
  void load(const std::string& url);

  // Evaluates a JavaScript expression in the page, awaits it when it is a promise, and returns its
  // value as JSON. A thrown exception is a ChromiumError carrying its text.
  nlohmann::json evaluate(const std::string& expression);

  // One DevTools command on the page (`Page.captureScreenshot`, ...); returns its result.
  nlohmann::json command(const std::string& method, const nlohmann::json& params = {});

 private:
  nlohmann::json call(const std::string& method, const nlohmann::json& params, bool onPage);
  nlohmann::json awaitReply(int id);
  nlohmann::json awaitEvent(const std::string& method);
  nlohmann::json nextMessage();
  [[noreturn]] void fail(const std::string& what);
  void close();

  Options options_;
  std::filesystem::path profile_;
  pid_t pid_ = -1;
  int socket_ = -1;
  int nextId_ = 1;
  std::string sessionId_;
  std::string received_;
  std::vector<nlohmann::json> pendingEvents_;
  std::chrono::steady_clock::time_point deadline_;
};

// A page loaded in a fresh browser, one expression evaluated in it.
nlohmann::json evaluateInPage(const std::string& url, const std::string& expression,
                              HeadlessChromium::Options options = {});

}  // namespace toval::testing_support
