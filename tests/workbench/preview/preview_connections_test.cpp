// The preview's server against clients that do not behave, over raw sockets to the built
// executable: heads and bodies without end, clients that send slowly or not at all, pages that go
// away. Each is refused or closed within its bound, and the page's own requests are answered
// beside them.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/user_defaults.hpp"
#include "tests/workbench/preview/preview_process.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using preview_testing::authorityOf;
using preview_testing::PreviewProcess;

// A connected socket to the preview, closed when dropped.
class RawClient {
 public:
  explicit RawClient(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawClient() { ::close(fd_); }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool connected() const { return connected_; }
  int fd() const { return fd_; }

  bool send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  // What the server sends until it closes, or until `deadline`; `closed` says which.
  std::string readUntilClosed(Clock::duration deadline, bool* closed = nullptr) {
    std::string text;
    const auto end = Clock::now() + deadline;
    bool ended = false;
    while (Clock::now() < end) {
      pollfd polled{fd_, POLLIN, 0};
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
      if (::poll(&polled, 1, static_cast<int>(std::max<long>(1, left.count()))) <= 0) continue;
      char buffer[16384];
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) {
        ended = true;
        break;
      }
      text.append(buffer, static_cast<std::size_t>(n));
    }
    if (closed != nullptr) *closed = ended;
    return text;
  }

  // Reads until `text` holds `wanted`, the server closes, or `deadline` passes.
  std::string readUntil(std::string_view wanted, Clock::duration deadline) {
    std::string text;
    const auto end = Clock::now() + deadline;
    while (text.find(wanted) == std::string::npos && Clock::now() < end) {
      pollfd polled{fd_, POLLIN, 0};
      if (::poll(&polled, 1, 50) <= 0) continue;
      char buffer[16384];
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
  }

 private:
  int fd_;
  bool connected_ = false;
};

// One chunk of a chunked body.
std::string chunk(std::string_view data, std::string_view extension = "") {
  std::ostringstream size;
  size << std::hex << data.size();
  return size.str() + std::string(extension) + "\r\n" + std::string(data) + "\r\n";
}

int statusOf(const std::string& answer) {
  std::smatch match;
  if (!std::regex_search(answer, match, std::regex(R"(^HTTP/1\.[01] (\d{3}) )"))) return 0;
  return std::stoi(match[1]);
}

// Sends `head`, then `more` over and over (up to `most` bytes) for as long as the server reads;
// returns what the server answered, how much was sent, and whether it closed.
struct Flooded {
  std::string answer;
  std::size_t sent = 0;
  bool closed = false;
};

Flooded flood(int port, const std::string& head, const std::string& more, std::size_t most) {
  Flooded result;
  RawClient client(port);
  if (!client.connected() || !client.send(head)) return result;
  std::string pending;
  const auto end = Clock::now() + std::chrono::seconds(60);
  while (Clock::now() < end) {
    const bool sending = result.sent < most;
    pollfd polled{client.fd(), static_cast<short>(POLLIN | (sending ? POLLOUT : 0)), 0};
    if (::poll(&polled, 1, 100) <= 0) {
      if (!sending) break;  // everything sent and nothing more came
      continue;
    }
    if (polled.revents & (POLLIN | POLLHUP | POLLERR)) {
      char buffer[16384];
      const ssize_t n = ::recv(client.fd(), buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) {
        result.answer.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
        result.closed = true;
        break;
      }
    }
    if (sending && (polled.revents & POLLOUT)) {
      if (pending.empty()) pending = more;
      const ssize_t n =
          ::send(client.fd(), pending.data(), pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        result.closed = true;
        // What the server said before it closed may still be waiting to be read.
        result.answer += client.readUntilClosed(std::chrono::milliseconds(200));
        break;
      }
      if (n > 0) {
        result.sent += static_cast<std::size_t>(n);
        pending.erase(0, static_cast<std::size_t>(n));
      }
    }
  }
  return result;
}

// Room for the preview to start and draw, and far less than a flood below would take if stored.
constexpr std::size_t kAddressSpace = 1024u << 20;

// A sanitizer's shadow memory takes terabytes of address space: no limit applies there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

class PreviewConnectionsTest : public testing::Test {
 protected:
  void SetUp() override {
    scratch_ = fs::temp_directory_path() /
               ("toval-preview-connections-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(scratch_);
    root_ = scratch_ / "containers";
    fs::create_directories(root_);
    fs::copy(fs::path(TOVAL_SOURCE_DIR) / "examples/scenarios/at-work", root_,
             fs::copy_options::recursive);
    startPreview();
  }

  void startPreview(std::optional<std::size_t> addressSpace = std::nullopt) {
    preview_.reset();
    preview_.emplace(root_, std::vector<std::string>{"preview", "--port", "0"}, addressSpace);
    port_ = authorityOf(preview_->firstLine()).second;
    ASSERT_GT(port_, 0) << preview_->errors();
    host_ = "127.0.0.1:" + std::to_string(port_);
  }
  void TearDown() override {
    if (preview_) {
      EXPECT_EQ(preview_->stop(SIGTERM), 0) << preview_->errors();
    }
    fs::remove_all(scratch_);
  }

  // The page's token, as the page itself reads it.
  std::string token() {
    httplib::Client client("127.0.0.1", port_);
    const auto page = client.Get("/");
    std::smatch match;
    if (!page ||
        !std::regex_search(page->body, match,
                           std::regex(R"re(name="toval-token" content="([0-9a-f]+)")re"))) {
      return "";
    }
    return match[1];
  }

  // The text stored under `flooded`, the key the requests below change.
  std::optional<std::string> stored() {
    foundation::UserDefaults::setContainersRoot(root_);
    const auto value = foundation::UserDefaults::open("group.toval")->objectForKey("flooded");
    foundation::UserDefaults::setContainersRoot({});
    if (!value) return std::nullopt;
    if (const auto* text = std::get_if<std::string>(&value->storage())) return *text;
    return "not a text";
  }

  // The page's first requests, each on a connection of its own, as a browser opens them; each
  // must be answered within `within`.
  void expectThePageAnswered(std::chrono::seconds within) {
    for (const char* path : {"/", "/preview.js", "/preview.css", "/api/config",
                             "/api/store?scenario=", "/api/render?surface=small"}) {
      httplib::Client client("127.0.0.1", port_);
      client.set_connection_timeout(within);
      client.set_read_timeout(within);
      const auto started = Clock::now();
      const auto answer = client.Get(path);
      ASSERT_TRUE(answer) << path << ": " << httplib::to_string(answer.error());
      EXPECT_EQ(answer->status, 200) << path << ": " << answer->body;
      EXPECT_LT(Clock::now() - started, within) << path;
    }
  }

  fs::path scratch_;
  fs::path root_;
  std::optional<PreviewProcess> preview_;
  int port_ = 0;
  std::string host_;
};

TEST_F(PreviewConnectionsTest, HeadsAndBodiesPastTheirBoundsAreRefusedAndClosed) {
  // Under an address-space limit, a server that stores what it reads fails; one that keeps to
  // its bounds serves on. (Unbounded, an endless header line took 398 MB, an endless list of
  // headers 832 MB.)
  if (!kSanitized) startPreview(kAddressSpace);
  const std::string page = token();
  ASSERT_FALSE(page.empty());
  const std::string change = "POST /api/store HTTP/1.1\r\nHost: " + host_ +
                             "\r\nX-Toval-Token: " + page +
                             "\r\nContent-Type: application/json\r\n";
  const std::string chunk4k = chunk(std::string(4096, 'x'));
  // A change whose value goes on for ever, in chunks: what was seen stored 4 MB.
  const std::string endlessValue =
      change + "Transfer-Encoding: chunked\r\n\r\n" +
      chunk(R"({"suite":"group.toval","key":"flooded","type":"string","value":")");
  struct Case {
    const char* label;
    std::string head;
    std::string more;  // sent over and over after the head
    int status;
  };
  const std::vector<Case> cases = {
      {"an endless header line",
       "GET / HTTP/1.1\r\nHost: " + host_ + "\r\nX-Long: ", std::string(65536, 'a'), 431},
      {"an endless list of headers", "GET / HTTP/1.1\r\nHost: " + host_ + "\r\n",
       "X-Again: and again\r\n", 431},
      {"an endless request line", "GET /", std::string(65536, 'a'), 414},
      {"blank lines for ever before a request", "", "\r\n", 414},
      {"an endless chunked body", change + "Transfer-Encoding: chunked\r\n\r\n", chunk4k, 413},
      {"an endless chunked value", endlessValue, chunk4k, 413},
      {"one chunk past the bound", change + "Transfer-Encoding: chunked\r\n\r\n10001\r\n",
       std::string(65536, 'x'), 413},
      {"a chunk size with no end", change + "Transfer-Encoding: chunked\r\n\r\n",
       std::string(65536, 'f'), 400},
      {"a declared length past the bound", change + "Content-Length: 200000000\r\n\r\n",
       std::string(65536, 'x'), 413},
      {"a compressed body", change + "Content-Encoding: gzip\r\nContent-Length: 4\r\n\r\nabcd", "",
       415},
      {"a length and chunks", change + "Content-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n",
       "", 400},
      {"two lengths", change + "Content-Length: 4\r\nContent-Length: 5\r\n\r\n", "", 400},
      {"chunks longer than their size", change + "Transfer-Encoding: chunked\r\n\r\n2\r\nabcd", "",
       400},
      {"a coding other than chunks", change + "Transfer-Encoding: gzip, chunked\r\n\r\n", "", 501},
      {"a folded header", "GET / HTTP/1.1\r\nHost: " + host_ + "\r\nX-A: b\r\n c\r\n\r\n", "", 400},
      {"HTTP/2 in the request line", "GET / HTTP/2.0\r\nHost: " + host_ + "\r\n\r\n", "", 505},
  };
  // Socket buffers on the loopback take a few megabytes before the sender blocks; a server that
  // reads on takes all.
  constexpr std::size_t kSent = 256u << 20;
  constexpr std::size_t kReadByABoundedServer = 32u << 20;
  for (const Case& c : cases) {
    const Flooded flooded = flood(port_, c.head, c.more, c.more.empty() ? 0 : kSent);
    EXPECT_EQ(statusOf(flooded.answer), c.status) << c.label << ": " << flooded.answer;
    EXPECT_TRUE(flooded.closed) << c.label;
    EXPECT_LT(flooded.sent, kReadByABoundedServer) << c.label;
    EXPECT_NE(flooded.answer.find("Connection: close"), std::string::npos) << c.label;
  }
  EXPECT_EQ(stored(), std::nullopt) << "a refused change wrote nothing";

  // Within the bounds, a chunked change is taken whole, and the server still serves.
  const std::string body =
      R"({"suite":"group.toval","key":"flooded","type":"string","value":"chunked"})";
  const std::string half = body.substr(0, 30);
  const std::string rest = body.substr(30);
  RawClient client(port_);
  ASSERT_TRUE(client.send(change + "Transfer-Encoding: chunked\r\n\r\n" + chunk(half) +
                          chunk(rest, ";note=x") + "0\r\nX-Trailer: t\r\n\r\n"));
  const std::string answer = client.readUntil("\r\n\r\n", std::chrono::seconds(10));
  EXPECT_EQ(statusOf(answer), 200) << answer;
  EXPECT_EQ(stored(), "chunked");
  expectThePageAnswered(std::chrono::seconds(5));
}

TEST_F(PreviewConnectionsTest, ARequestNamingTwoHostsIsRefused) {
  struct Case {
    const char* label;
    std::string hosts;
    int status;
  };
  const std::vector<Case> cases = {
      {"its own", "Host: " + host_ + "\r\n", 200},
      {"its own, then another", "Host: " + host_ + "\r\nHost: attacker.example\r\n", 400},
      {"its own twice", "Host: " + host_ + "\r\nhost: " + host_ + "\r\n", 400},
  };
  for (const Case& c : cases) {
    RawClient client(port_);
    ASSERT_TRUE(
        client.send("GET /api/config HTTP/1.1\r\n" + c.hosts + "Connection: close\r\n\r\n"));
    const std::string answer = client.readUntilClosed(std::chrono::seconds(10));
    EXPECT_EQ(statusOf(answer), c.status) << c.label << ": " << answer;
  }
}

TEST_F(PreviewConnectionsTest, ThePageIsAnsweredBesideIdleAndSlowClients) {
  // What left the page unanswered (0 of 6 requests in 16 s): 200 connections that send nothing,
  // and 13 clients that send a byte of their request every 2 s.
  std::vector<std::unique_ptr<RawClient>> idle;
  for (int i = 0; i < 200; ++i) idle.push_back(std::make_unique<RawClient>(port_));
  std::vector<std::unique_ptr<RawClient>> slow;
  for (int i = 0; i < 13; ++i) slow.push_back(std::make_unique<RawClient>(port_));
  std::atomic<bool> done = false;
  std::thread dripping([&] {
    const std::string request = "GET / HTTP/1.1\r\nHost: " + host_ + "\r\n\r\n";
    for (std::size_t at = 0; !done && at < request.size(); ++at) {
      for (auto& client : slow) client->send(request.substr(at, 1));
      for (int waited = 0; !done && waited < 20; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  expectThePageAnswered(std::chrono::seconds(5));

  // Past the bound of connections for one client: the newest is still answered.
  for (int i = 0; i < 300; ++i) idle.push_back(std::make_unique<RawClient>(port_));
  expectThePageAnswered(std::chrono::seconds(5));
  done = true;
  dripping.join();
}

TEST_F(PreviewConnectionsTest, AConnectionThatSendsNothingOrTooSlowlyIsClosed) {
  RawClient silent(port_);
  RawClient slow(port_);
  ASSERT_TRUE(slow.send("GET / HTTP/1.1\r\nHost: "));
  bool silentClosed = false;
  bool slowClosed = false;
  std::string slowAnswer;
  std::thread watchingSlow(
      [&] { slowAnswer = slow.readUntilClosed(std::chrono::seconds(40), &slowClosed); });
  EXPECT_EQ(silent.readUntilClosed(std::chrono::seconds(40), &silentClosed), "");
  watchingSlow.join();
  EXPECT_TRUE(silentClosed);
  EXPECT_TRUE(slowClosed);
  EXPECT_EQ(statusOf(slowAnswer), 408) << slowAnswer;

  // A connection kept alive is closed after a number of requests, the last answer saying so.
  std::string requests;
  for (int i = 0; i < 1000; ++i)
    requests += "GET /preview.css HTTP/1.1\r\nHost: " + host_ + "\r\n\r\n";
  RawClient keptAlive(port_);
  ASSERT_TRUE(keptAlive.send(requests));
  bool closed = false;
  const std::string answers = keptAlive.readUntilClosed(std::chrono::seconds(60), &closed);
  EXPECT_TRUE(closed);
  std::size_t answered = 0;
  std::size_t last = 0;
  for (std::size_t at = answers.find("HTTP/1.1 200"); at != std::string::npos;
       at = answers.find("HTTP/1.1 200", at + 1)) {
    ++answered;
    last = at;
  }
  EXPECT_GT(answered, 16u) << "a page's redraw fits on one connection";
  EXPECT_LT(answered, 1000u);
  EXPECT_NE(answers.find("Connection: close", last), std::string::npos);
}

TEST_F(PreviewConnectionsTest, AClosedEventStreamFreesItsPlaceAtOnce) {
  const std::string open = "GET /api/events HTTP/1.1\r\nHost: " + host_ + "\r\n\r\n";
  const auto openStream = [&](RawClient& client) {
    client.send(open);
    return client.readUntil("\r\n\r\n", std::chrono::seconds(10));
  };
  std::vector<std::unique_ptr<RawClient>> streams;
  for (int i = 0; i < 8; ++i) {
    streams.push_back(std::make_unique<RawClient>(port_));
    ASSERT_EQ(statusOf(openStream(*streams.back())), 200) << i;
  }
  RawClient oneTooMany(port_);
  EXPECT_EQ(statusOf(openStream(oneTooMany)), 503);

  // The pages go; the next opens long before the 10 s heartbeat would have noticed.
  streams.clear();
  int status = 0;
  const auto started = Clock::now();
  while (status != 200 && Clock::now() - started < std::chrono::seconds(5)) {
    RawClient next(port_);
    status = statusOf(openStream(next));
    if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(status, 200);
}

}  // namespace
