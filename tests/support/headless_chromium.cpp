/*
 * Starts Chromium as a child process and exchanges NUL-terminated JSON messages with it over one
 * socket pair. A public step sets deadline_ and then goes through call(), which sends a numbered
 * command and lets awaitReply() read until that number comes back. Bytes collect in received_
 * until nextMessage() can cut a whole message out, and events met while waiting for a reply are
 * queued in pendingEvents_ for awaitEvent(). call() does not set the deadline itself, so a new
 * entry point must do so first. close() ends the process and removes the profile, both from the
 * destructor and when the constructor fails.
 */
#include "tests/support/headless_chromium.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>
#include <vector>

namespace toval::testing_support {
namespace {

using Clock = std::chrono::steady_clock;

// access() also grants X_OK on a folder that may be searched, so a folder named chromium has to be
// ruled out separately.
bool isExecutable(const std::filesystem::path& path) {
  return ::access(path.c_str(), X_OK) == 0 && !std::filesystem::is_directory(path);
}

std::filesystem::path makeProfileFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "toval-chromium-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw ChromiumError("headless chromium: cannot make a profile folder: " +
                        std::string(std::strerror(errno)));
  }
  // mkdtemp has replaced the X's in place, so pattern now holds the real folder name.
  return pattern;
}

std::string tailOf(const std::filesystem::path& log) {
  std::ifstream in(log, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  constexpr std::size_t kept = 1500;
  return text.size() > kept ? text.substr(text.size() - kept) : text;
}

}  // namespace

// A non-empty TOVAL_CHROMIUM settles the matter: when it names no executable the result is empty,
// with no fallback to PATH.
std::optional<std::filesystem::path> findChromium() {
  if (const char* chosen = std::getenv("TOVAL_CHROMIUM"); chosen != nullptr && *chosen != '\0') {
    if (isExecutable(chosen)) return std::filesystem::path(chosen);
    return std::nullopt;
  }
  const char* path = std::getenv("PATH");
  const std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  // The name is the outer loop, so a `chromium` in the last folder wins over a `chromium-browser`
  // in the first.
  for (const char* name : {"chromium", "chromium-browser"}) {
    std::size_t start = 0;
    // The <= lets an empty last entry count. For "/a:" the passes start at 0 and 3; the second
    // yields an empty folder, searched as ".", and start becomes 4, which ends the loop.
    while (start <= folders.size()) {
      const std::size_t end = std::min(folders.find(':', start), folders.size());
      const std::string folder = folders.substr(start, end - start);
      const std::filesystem::path candidate =
          std::filesystem::path(folder.empty() ? "." : folder) / name;
      if (isExecutable(candidate)) return candidate;
      start = end + 1;
    }
  }
  return std::nullopt;
}

std::string fileUrl(const std::filesystem::path& path) {
  const std::string absolute = std::filesystem::absolute(path).lexically_normal().string();
  std::string url = "file://";
  for (const char c : absolute) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      url += c;
    } else {
      // Room for '%', two hex digits and the terminator. The unsigned byte keeps values from 0x80
      // up at two digits, where a negative char would be sign-extended.
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      url += escaped;
    }
  }
  return url;
}

HeadlessChromium::HeadlessChromium() : HeadlessChromium(Options{}) {}

HeadlessChromium::HeadlessChromium(Options options) : options_(options) {
  const std::optional<std::filesystem::path> browser = findChromium();
  if (!browser) {
    if (const char* chosen = std::getenv("TOVAL_CHROMIUM"); chosen != nullptr && *chosen != '\0') {
      throw ChromiumError("headless chromium: TOVAL_CHROMIUM names no executable: " +
                          std::string(chosen));
    }
    throw ChromiumError(
        "headless chromium: no browser found: install Debian's chromium (scripts/setup) or set "
        "TOVAL_CHROMIUM to its path");
  }
  profile_ = makeProfileFolder();

  std::vector<std::string> arguments = {browser->string(),
                                        "--headless",
                                        "--disable-gpu",
                                        "--disable-quic",
                                        "--no-first-run",
                                        "--disable-background-networking",
                                        "--disable-component-update",
                                        "--disable-sync",
                                        "--remote-debugging-pipe",
                                        "--user-data-dir=" + (profile_ / "profile").string()};
  // Chromium's sandbox refuses to start as root; as any other user it stays on.
  if (::geteuid() == 0) arguments.push_back("--no-sandbox");
  arguments.push_back("about:blank");
  // These pointers refer into the strings of `arguments`, so that vector must not change from here
  // until the exec. Building them before the fork keeps allocation out of the child.
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const std::string log = (profile_ / "chromium.log").string();

  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    // The destructor does not run for a constructor that throws, so the profile folder is removed
    // here by hand.
    std::error_code ignored;
    std::filesystem::remove_all(profile_, ignored);
    throw ChromiumError("headless chromium: cannot make its pipe: " +
                        std::string(std::strerror(errno)));
  }
  pid_ = ::fork();
  if (pid_ == 0) {
    // The browser reads commands on descriptor 3 and writes replies on 4; one socket serves both.
    // Its own process group lets close() end the helpers it starts along with it.
    ::setpgid(0, 0);
    // The copy is numbered 10 or higher so that neither dup2 below can overwrite it. The
    // duplicates on 3 and 4 also lose the close-on-exec flag that the socket pair was made with,
    // so they survive the exec.
    const int end = ::fcntl(ends[1], F_DUPFD, 10);
    const int output = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (end < 0 || output < 0 || ::dup2(end, 3) < 0 || ::dup2(end, 4) < 0 ||
        ::dup2(output, STDOUT_FILENO) < 0 || ::dup2(output, STDERR_FILENO) < 0) {
      ::_exit(127);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(ends[1]);
  // The parent has just closed its copy of the browser's end, so recv() can report end of stream
  // once the browser is gone.
  socket_ = ends[0];
  if (pid_ < 0) {
    const std::string reason = std::strerror(errno);
    close();
    throw ChromiumError("headless chromium: cannot start it: " + reason);
  }

  try {
    // One deadline covers the whole start, up to and including the viewport override. The first
    // two commands go to the browser itself, because sessionId_ is known only after attaching.
    deadline_ = Clock::now() + options_.timeout;
    const nlohmann::json target = call("Target.createTarget", {{"url", "about:blank"}}, false);
    const nlohmann::json attached = call(
        "Target.attachToTarget", {{"targetId", target.at("targetId")}, {"flatten", true}}, false);
    sessionId_ = attached.at("sessionId").get<std::string>();
    // Without this the page sends no Page events, and load() would wait for its load event until
    // the deadline.
    call("Page.enable", {}, true);
    call("Emulation.setDeviceMetricsOverride",
         {{"width", options_.width},
          {"height", options_.height},
          {"deviceScaleFactor", options_.deviceScaleFactor},
          {"mobile", false}},
         true);
  } catch (...) {
    // Ends the already running browser, since the destructor will not run.
    close();
    throw;
  }
}

HeadlessChromium::~HeadlessChromium() {
  close();
}

void HeadlessChromium::load(const std::string& url) {
  deadline_ = Clock::now() + options_.timeout;
  // Drops load events left from earlier pages; otherwise awaitEvent() would take an old one and
  // return before the new page has loaded.
  std::erase_if(pendingEvents_, [](const nlohmann::json& event) {
    return event.value("method", "") == "Page.loadEventFired";
  });
  const nlohmann::json navigated = call("Page.navigate", {{"url", url}}, true);
  // A failed navigation still gets a normal reply, with the reason in errorText, so awaitReply()
  // does not catch it.
  if (const std::string error = navigated.value("errorText", ""); !error.empty()) {
    throw ChromiumError("headless chromium: cannot load " + url + ": " + error);
  }
  awaitEvent("Page.loadEventFired");
}

nlohmann::json HeadlessChromium::evaluate(const std::string& expression) {
  deadline_ = Clock::now() + options_.timeout;
  const nlohmann::json evaluated =
      call("Runtime.evaluate",
           {{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}}, true);
  if (evaluated.contains("exceptionDetails")) {
    const nlohmann::json& details = evaluated["exceptionDetails"];
    std::string text = details.value("text", "an exception");
    // The exception's description carries the script's own message, so it is preferred to the
    // general text.
    if (details.contains("exception")) text = details["exception"].value("description", text);
    throw ChromiumError("headless chromium: the script threw: " + text);
  }
  // A result such as undefined has no "value" and comes back as JSON null.
  return evaluated.at("result").value("value", nlohmann::json());
}

nlohmann::json HeadlessChromium::command(const std::string& method, const nlohmann::json& params) {
  deadline_ = Clock::now() + options_.timeout;
  return call(method, params, true);
}

nlohmann::json HeadlessChromium::call(const std::string& method, const nlohmann::json& params,
                                      bool onPage) {
  const int id = nextId_++;
  nlohmann::json message = {{"id", id}, {"method", method}};
  // An argument written as {} arrives as a null value, while the protocol expects params to be an
  // object.
  message["params"] = params.is_null() ? nlohmann::json::object() : params;
  if (onPage) message["sessionId"] = sessionId_;
  // The NUL ends the message; the browser would keep waiting for more without it.
  const std::string bytes = message.dump() + '\0';
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // send() may take part of the bytes, hence the loop. MSG_NOSIGNAL turns a dead browser into an
    // error return instead of a SIGPIPE that would kill the test program.
    const ssize_t n = ::send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail("cannot send " + method + ": " + std::strerror(errno));
    sent += static_cast<std::size_t>(n);
  }
  return awaitReply(id);
}

nlohmann::json HeadlessChromium::awaitReply(int id) {
  for (;;) {
    nlohmann::json message = nextMessage();
    if (!message.contains("id")) {
      pendingEvents_.push_back(std::move(message));
      continue;
    }
    // A reply to an earlier call that ran out of time may still come in: if call 5 timed out, call
    // 6 skips the reply numbered 5.
    if (message["id"] != id) continue;
    if (message.contains("error")) fail("the browser refused: " + message["error"].dump());
    return message.value("result", nlohmann::json::object());
  }
}

nlohmann::json HeadlessChromium::awaitEvent(const std::string& method) {
  // The event may have arrived before the reply to the command that caused it, so the queue is
  // searched before reading on.
  for (auto event = pendingEvents_.begin(); event != pendingEvents_.end(); ++event) {
    if (event->value("method", "") == method) {
      nlohmann::json found = std::move(*event);
      pendingEvents_.erase(event);
      return found;
    }
  }
  for (;;) {
    nlohmann::json message = nextMessage();
    if (message.value("method", "") == method) return message;
    if (!message.contains("id")) pendingEvents_.push_back(std::move(message));
  }
}

nlohmann::json HeadlessChromium::nextMessage() {
  for (;;) {
    // One read may hold several messages or part of one. With "A", NUL, "B" buffered, this returns
    // A and leaves B until its own NUL arrives. Buffered messages are handed out even when the
    // deadline has passed.
    if (const std::size_t end = received_.find('\0'); end != std::string::npos) {
      nlohmann::json message = nlohmann::json::parse(received_.substr(0, end), nullptr, false);
      received_.erase(0, end + 1);
      if (message.is_discarded()) fail("the browser sent a message that is not JSON");
      return message;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
    if (left <= 0) fail("no answer within " + std::to_string(options_.timeout.count()) + " ms");
    pollfd wanted{socket_, POLLIN, 0};
    const int ready = ::poll(&wanted, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    // A poll that timed out goes round again, and the check of the time left then reports it.
    if (ready <= 0) continue;
    char buffer[65536];
    const ssize_t n = ::recv(socket_, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail("the browser closed its pipe");
    received_.append(buffer, static_cast<std::size_t>(n));
  }
}

// Must run before close(), which removes the log quoted here.
void HeadlessChromium::fail(const std::string& what) {
  std::string message = "headless chromium: " + what;
  if (const std::string said = tailOf(profile_ / "chromium.log"); !said.empty()) {
    message += "; its output ends:\n" + said;
  }
  throw ChromiumError(message);
}

// May run twice: socket_ and pid_ are reset once dealt with, and removing an absent profile does
// nothing.
void HeadlessChromium::close() {
  if (socket_ >= 0) {
    // dump() adds no NUL, so the send below passes size() + 1 bytes to include the string's
    // terminator. The reply is not awaited.
    const std::string bytes = nlohmann::json{{"id", nextId_++}, {"method", "Browser.close"}}.dump();
    (void)::send(socket_, bytes.c_str(), bytes.size() + 1, MSG_NOSIGNAL);
    ::close(socket_);
    socket_ = -1;
  }
  if (pid_ > 0) {
    // The browser ends within a second of Browser.close; past five its group is killed.
    const auto giveUp = Clock::now() + std::chrono::seconds(5);
    int status = 0;
    // Zero means the browser is still running; its pid, once reaped, or an error ends the loop.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (Clock::now() > giveUp) {
        ::kill(-pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(-pid_, SIGKILL);  // helpers the browser left behind, if any
    pid_ = -1;
  }
  if (!profile_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(profile_, ignored);
  }
}

// The result is an independent JSON value, so it outlives the browser, which closes on return.
nlohmann::json evaluateInPage(const std::string& url, const std::string& expression,
                              HeadlessChromium::Options options) {
  HeadlessChromium browser(options);
  browser.load(url);
  return browser.evaluate(expression);
}

}  // namespace toval::testing_support
