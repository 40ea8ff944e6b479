#include "platform/engines/httplib/httplib_server.hpp"

#include <fcntl.h>
#include <httplib.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "platform/foundation/ascii.hpp"

// cpp-httplib gives each connection a thread of its pool for as long as the connection lasts, and
// reads a request's head and a chunked body without a bound: 200 idle connections, or 13 clients
// sending a byte every 2 s, left the page unanswered for 16 s, and 214 MB of header fields took
// 832 MB.
// So the connections are ours: one thread reads every connection, without blocking, into a
// bounded reader, and hands only a whole request, within its bounds, to a worker; cpp-httplib
// parses that request from memory, routes it and writes its answer, which the reading thread
// sends on when the socket does not take it at once. An idle or slow client then costs a socket
// and a few kilobytes, never a thread.

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

// What a request may hold: its request line and header fields (trailers too) together, and one
// line of a chunked body's framing.
constexpr std::size_t kMostHead = 8 * 1024;
constexpr std::size_t kMostChunkLine = 1024;
// A connection with no request begun is closed after this; cpp-httplib's own default.
constexpr auto kIdleTimeout = std::chrono::seconds(5);
// From a request's first byte to its last: the page's requests take well under a millisecond
// on the loopback, a client sending a byte every 2 s would hold its socket for ever.
constexpr auto kRequestTimeout = std::chrono::seconds(10);
// An answer the client does not take in this time is dropped with its connection.
constexpr auto kWriteTimeout = std::chrono::seconds(5);
// Requests on one connection before it is closed; a page's redraw makes about 16.
constexpr int kMostRequestsPerConnection = 100;
// Open connections from one address and in all. A browser opens 6 to a host; a client past its
// bound, or any past the total, pushes out the connection that has waited longest without a
// request answered on it.
constexpr std::size_t kMostConnectionsPerClient = 64;
constexpr std::size_t kMostConnections = 256;
constexpr int kBacklog = 1024;  // the kernel takes at most net.core.somaxconn of it
// After a refusal, what the client still sends is read and dropped for a while, so that the
// refusal reaches it before the close does (a close with unread data resets the connection).
constexpr auto kLinger = std::chrono::seconds(2);
constexpr std::size_t kMostDrained = 4 << 20;
// How often an idle event stream sends a comment, so that a proxy or a browser keeps it open;
// browsers reconnect an event stream by themselves.
constexpr auto kStreamHeartbeat = std::chrono::seconds(10);
// How often a waiting event stream looks whether its client has gone, to free its place.
constexpr auto kStreamPeerCheck = std::chrono::milliseconds(100);

struct Refusal {
  int status;
  std::string why;
};

// RFC 9110 token characters: header names and methods.
bool isToken(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return foundation::ascii::isAlphanumeric(c) ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
  });
}

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         foundation::ascii::lowercased(a) == foundation::ascii::lowercased(b);
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Reads one request from the bytes given to it as they come, within the bounds above, and
// rewrites it in the one form cpp-httplib then reads: the head as sent, less the fields that
// frame or encode the body, and the body, decoded from its chunks, with its length.
class RequestReader {
 public:
  explicit RequestReader(std::size_t maxBody) : maxBody_(maxBody) {}

  // Takes from the front of `input` what belongs to this request.
  void read(std::string_view& input) {
    while (!input.empty() && state_ != State::complete && state_ != State::refused) {
      switch (state_) {
        case State::head:
        case State::trailers:
        case State::chunkSize:
        case State::chunkEnd:
          readLine(input);
          break;
        case State::body:
        case State::chunkData: {
          const std::size_t taken = std::min(remaining_, input.size());
          body_.append(input.substr(0, taken));
          input.remove_prefix(taken);
          remaining_ -= taken;
          if (remaining_ == 0) state_ = state_ == State::body ? State::complete : State::chunkEnd;
          break;
        }
        case State::complete:
        case State::refused:
          break;
      }
    }
  }

  bool complete() const { return state_ == State::complete; }
  const std::optional<Refusal>& refusal() const { return refusal_; }
  // True once, when the head asked to be told to send its body.
  bool takeContinue() { return std::exchange(continueAsked_, false); }

  std::string request() const {
    std::string text = requestLine_ + "\r\n";
    for (const auto& [name, value] : fields_) text += name + ": " + value + "\r\n";
    text += "Content-Length: " + std::to_string(body_.size()) + "\r\n\r\n";
    return text + body_;
  }

 private:
  enum class State { head, body, chunkSize, chunkData, chunkEnd, trailers, complete, refused };

  void refuse(int status, std::string why) {
    state_ = State::refused;
    refusal_ = Refusal{status, std::move(why)};
  }

  // One line, ended by LF (CRLF, or a bare LF as RFC 9112 lets a recipient take it).
  void readLine(std::string_view& input) {
    const std::size_t end = input.find('\n');
    const std::size_t taken = end == std::string_view::npos ? input.size() : end + 1;
    const bool inHead = state_ == State::head || state_ == State::trailers;
    if (inHead) {
      headBytes_ += taken;
      if (headBytes_ > kMostHead) {
        if (state_ == State::head && requestLine_.empty()) {
          return refuse(414, "the request line is longer than 8 KiB");
        }
        return refuse(431, "the request's header fields are larger than 8 KiB in all");
      }
    } else if (state_ == State::chunkEnd) {
      // Only the line's end may follow a chunk's data.
      const std::string ending = line_ + std::string(input.substr(0, taken));
      if (ending != "\r" && ending != "\r\n" && ending != "\n") {
        return refuse(400, "a chunk is longer than its size says");
      }
    } else if (line_.size() + taken > kMostChunkLine) {
      return refuse(400, "a line of the chunked body is longer than 1 KiB");
    }
    line_.append(input.substr(0, taken));
    input.remove_prefix(taken);
    if (end == std::string_view::npos) return;

    std::string_view line(line_);
    line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string text(line);
    line_.clear();
    switch (state_) {
      case State::head:
        return headLine(text);
      case State::trailers:
        if (text.empty()) state_ = State::complete;
        return;
      case State::chunkSize:
        return chunkSizeLine(text);
      case State::chunkEnd:
        state_ = State::chunkSize;
        return;
      default:
        return;
    }
  }

  void headLine(const std::string& line) {
    if (requestLine_.empty()) {
      if (line.empty()) return;  // blank lines before a request are ignored (RFC 9112)
      return requestLineRead(line);
    }
    if (line.empty()) return headEnded();
    if (line.front() == ' ' || line.front() == '\t') {
      return refuse(400, "a header field is folded over lines");
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || !isToken(std::string_view(line).substr(0, colon))) {
      return refuse(400, "a header field is not a name, a colon and a value");
    }
    const std::string_view value = trimmed(std::string_view(line).substr(colon + 1));
    if (std::any_of(value.begin(), value.end(),
                    [](char c) { return (c >= 0 && c < ' ' && c != '\t') || c == 0x7F; })) {
      return refuse(400, "a header field's value holds a control character");
    }
    fields_.emplace_back(line.substr(0, colon), value);
  }

  void requestLineRead(const std::string& line) {
    const std::size_t first = line.find(' ');
    const std::size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
    if (second == std::string::npos || line.find(' ', second + 1) != std::string::npos ||
        !isToken(std::string_view(line).substr(0, first)) || second == first + 1) {
      return refuse(400, "the request line is not a method, a target and a version");
    }
    const std::string_view target = std::string_view(line).substr(first + 1, second - first - 1);
    if (std::any_of(target.begin(), target.end(),
                    [](char c) { return (c >= 0 && c <= ' ') || c == 0x7F; })) {
      return refuse(400, "the request's target holds a control character");
    }
    const std::string_view version = std::string_view(line).substr(second + 1);
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
      return refuse(505, "this server speaks HTTP/1.1 and HTTP/1.0");
    }
    requestLine_ = line;
  }

  // The fields that say how the body comes are read here and not passed on.
  void headEnded() {
    std::vector<std::string> lengths;
    std::vector<std::string> codings;
    std::size_t hosts = 0;
    bool continueAsked = false;
    std::vector<std::pair<std::string, std::string>> kept;
    for (auto& [name, value] : fields_) {
      if (sameName(name, "Content-Length")) {
        lengths.push_back(value);
      } else if (sameName(name, "Transfer-Encoding")) {
        codings.push_back(foundation::ascii::lowercased(value));
      } else if (sameName(name, "Content-Encoding")) {
        if (!sameName(value, "identity")) {
          return refuse(415, "a request's body is taken only as sent, not " + value);
        }
      } else if (sameName(name, "Expect")) {
        continueAsked = sameName(value, "100-continue");
      } else if (sameName(name, "Range") || sameName(name, "If-Range")) {
        // Answers are whole: cpp-httplib would build every range asked for in memory.
      } else {
        if (sameName(name, "Host")) ++hosts;
        kept.emplace_back(std::move(name), std::move(value));
      }
    }
    fields_ = std::move(kept);
    // Two names for one request: a check of the first would pass a request meant for the second.
    if (hosts > 1) return refuse(400, "a request names one Host");
    if (!codings.empty() && !lengths.empty()) {
      return refuse(400, "a request's body has a Content-Length or a Transfer-Encoding, not both");
    }
    if (!codings.empty()) {
      if (codings.size() > 1 || codings.front() != "chunked") {
        return refuse(501, "a request's body is taken in chunks or with its length only");
      }
      state_ = State::chunkSize;
    } else if (!lengths.empty()) {
      std::uint64_t length = 0;
      const std::string& text = lengths.front();
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
      if (lengths.size() > 1 || text.empty() || error != std::errc() ||
          end != text.data() + text.size()) {
        return refuse(400, "a request's Content-Length is not one number");
      }
      if (length > maxBody_) return refuse(413, tooLarge());
      remaining_ = static_cast<std::size_t>(length);
      state_ = remaining_ == 0 ? State::complete : State::body;
    } else {
      state_ = State::complete;
    }
    // A client of HTTP/1.0 is never sent an interim answer.
    continueAsked_ = continueAsked && state_ != State::complete && requestLine_.ends_with("1.1");
  }

  void chunkSizeLine(const std::string& line) {
    std::string_view size = trimmed(std::string_view(line).substr(0, line.find(';')));
    std::uint64_t length = 0;
    const auto [end, error] = std::from_chars(size.data(), size.data() + size.size(), length, 16);
    if (size.empty() || end != size.data() + size.size()) {
      if (error == std::errc::result_out_of_range) return refuse(413, tooLarge());
      return refuse(400, "a chunk's size is not a hexadecimal number");
    }
    if (length == 0) {
      state_ = State::trailers;
      return;
    }
    if (length > maxBody_ - body_.size()) return refuse(413, tooLarge());
    remaining_ = static_cast<std::size_t>(length);
    state_ = State::chunkData;
  }

  std::string tooLarge() const {
    return "a request's body is larger than " + std::to_string(maxBody_ / 1024) + " KiB";
  }

  std::size_t maxBody_;
  State state_ = State::head;
  bool continueAsked_ = false;
  std::optional<Refusal> refusal_;
  std::string line_;
  std::size_t headBytes_ = 0;
  std::size_t remaining_ = 0;
  std::string requestLine_;
  std::vector<std::pair<std::string, std::string>> fields_;
  std::string body_;
};

std::string_view reasonOf(int status) {
  switch (status) {
    case 400:
      return "Bad Request";
    case 408:
      return "Request Timeout";
    case 413:
      return "Content Too Large";
    case 414:
      return "URI Too Long";
    case 415:
      return "Unsupported Media Type";
    case 431:
      return "Request Header Fields Too Large";
    case 501:
      return "Not Implemented";
    case 505:
      return "HTTP Version Not Supported";
    default:
      return "Error";
  }
}

std::string refusalText(const Refusal& refusal) {
  const std::string body = refusal.why + "\n";
  return "HTTP/1.1 " + std::to_string(refusal.status) + " " +
         std::string(reasonOf(refusal.status)) +
         "\r\nContent-Type: text/plain; charset=utf-8\r\nX-Content-Type-Options: nosniff\r\n"
         "Content-Length: " +
         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// The numeric address and port of a socket's end.
std::pair<std::string, int> endOf(int socket, bool peer) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  auto* raw = reinterpret_cast<sockaddr*>(&address);
  if ((peer ? ::getpeername(socket, raw, &length) : ::getsockname(socket, raw, &length)) != 0) {
    return {"", -1};
  }
  char host[NI_MAXHOST] = {};
  char port[NI_MAXSERV] = {};
  if (::getnameinfo(raw, length, host, sizeof host, port, sizeof port,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
    return {"", -1};
  }
  return {host, std::atoi(port)};
}

struct Connection {
  enum class Phase { waiting, reading, working, sending, draining };

  Connection(int socket, std::size_t maxBody)
      : fd(socket), peer(endOf(socket, true)), local(endOf(socket, false)), reader(maxBody) {}
  ~Connection() { ::close(fd); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Sends what the socket takes now; false once the connection is broken.
  bool flush() {
    while (sent < unsent.size()) {
      const ssize_t n =
          ::send(fd, unsent.data() + sent, unsent.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        sent += static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return true;
      } else {
        broken = true;
        return false;
      }
    }
    unsent.clear();
    sent = 0;
    return true;
  }

  void queue(std::string_view bytes) {
    if (unsent.empty()) unsentSince = Clock::now();
    unsent.append(bytes);
  }

  // Whether the client takes what is sent: what was sent to it last has gone within the write
  // timeout.
  bool taking() {
    if (broken || !flush()) return false;
    return unsent.empty() || Clock::now() - unsentSince <= kWriteTimeout;
  }

  // Whether the client has closed its end, as a page that goes away does. Only event streams ask:
  // a client that closes its end once its request is sent still waits for the answer.
  bool gone() const {
    pollfd polled{fd, POLLRDHUP, 0};
    return ::poll(&polled, 1, 0) > 0 && (polled.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
  }

  const int fd;
  const std::pair<std::string, int> peer;
  const std::pair<std::string, int> local;
  Phase phase = Phase::waiting;
  // When the phase began: the one that has waited longest without a request answered on it is
  // pushed out first.
  Clock::time_point since = Clock::now();
  Clock::time_point deadline = Clock::now() + kIdleTimeout;
  RequestReader reader;
  std::string request;  // the whole request, for the worker
  std::string pending;  // bytes read past the request being answered
  std::string unsent;
  std::size_t sent = 0;
  Clock::time_point unsentSince;
  int served = 0;
  bool closeAfterSending = false;
  bool broken = false;
  std::size_t drained = 0;
};

// One request of a connection, as cpp-httplib reads and answers it: read from memory, written
// to the connection without blocking.
class ConnectionStream final : public httplib::Stream {
 public:
  explicit ConnectionStream(Connection& connection) : connection_(connection) {}

  bool is_readable() const override { return at_ < connection_.request.size(); }
  bool is_writable() const override { return connection_.taking() && !connection_.gone(); }
  ssize_t read(char* data, size_t size) override {
    const std::size_t n = std::min(size, connection_.request.size() - at_);
    std::copy_n(connection_.request.data() + at_, n, data);
    at_ += n;
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char* data, size_t size) override {
    connection_.queue(std::string_view(data, size));
    return connection_.taking() ? static_cast<ssize_t>(size) : -1;
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    std::tie(ip, port) = connection_.peer;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    std::tie(ip, port) = connection_.local;
  }
  socket_t socket() const override { return connection_.fd; }

 private:
  Connection& connection_;
  std::size_t at_ = 0;
};

// cpp-httplib's routing and writing, over requests that the reader has taken whole; its accept
// loop hands each new socket to the reader instead of to a thread.
class Processor final : public httplib::Server {
 public:
  explicit Processor(std::function<void(int)> adopt) : adopt_(std::move(adopt)) {
    new_task_queue = [] { return new Inline; };
  }

  bool answer(httplib::Stream& stream, bool lastOnConnection, bool& closed) {
    return process_request(stream, lastOnConnection, closed, nullptr);
  }

  // cpp-httplib listens with a backlog of 5: past it a connection's first packet is dropped and
  // sent again a second later, so a burst of 300 connections kept the page waiting 1 s.
  void widenBacklog() { ::listen(svr_sock_, kBacklog); }

 private:
  struct Inline final : httplib::TaskQueue {
    void enqueue(std::function<void()> task) override { task(); }
    void shutdown() override {}
  };

  bool process_and_close_socket(socket_t socket) override {
    adopt_(socket);
    return true;
  }

  std::function<void(int)> adopt_;
};

class HttplibServer final : public HttpServer {
 public:
  HttplibServer(const std::string& address, int port, const HttpServerLimits& limits)
      : limits_(limits), processor_([this](int socket) { adopt(socket); }) {
    processor_.set_payload_max_length(limits.maxBody);
    processor_.set_keep_alive_timeout(
        std::chrono::duration_cast<std::chrono::seconds>(kIdleTimeout).count());
    processor_.set_keep_alive_max_count(kMostRequestsPerConnection);
    processor_.set_tcp_nodelay(true);
    // The library's default also sets SO_REUSEPORT, which would let a second process bind the
    // same port and take a share of the page's connections.
    processor_.set_socket_options([](int socket) {
      const int yes = 1;
      ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
      handle(request, response);
    };
    processor_.Get(".*", handler);
    processor_.Post(".*", handler);
    processor_.Put(".*", handler);
    processor_.Patch(".*", handler);
    processor_.Delete(".*", handler);
    processor_.Options(".*", handler);
    port_ = port == 0 ? processor_.bind_to_any_port(address)
                      : (processor_.bind_to_port(address, port) ? port : -1);
    if (port_ <= 0) {
      throw std::runtime_error(
          "cannot listen on " + address + ":" + std::to_string(port) +
          (port == 0 ? "" : " (is the port taken? --port 0 picks a free one)"));
    }
    processor_.widenBacklog();
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake_ < 0) throw std::runtime_error("cannot make an eventfd for the HTTP server");
    reading_ = std::thread([this] { readConnections(); });
    for (int i = 0; i < std::max(2, limits.threads); ++i) {
      workers_.emplace_back([this] { work(); });
    }
    listener_ = std::thread([this] {
      processor_.listen_after_bind();
      listenerEnded_ = true;
    });
  }

  ~HttplibServer() override {
    stop();
    ::close(wake_);
  }

  int port() const override { return port_; }

  std::optional<Pending> nextRequest(std::chrono::milliseconds timeout) override {
    std::unique_lock lock(mutex_);
    requestsQueued_.wait_for(lock, timeout, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_ || queue_.empty()) return std::nullopt;
    Pending next = std::move(queue_.front());
    queue_.pop_front();
    return next;
  }

  void respond(std::uint64_t id, HttpResponse response) override {
    const std::lock_guard lock(mutex_);
    if (!waiting_.contains(id)) return;
    answers_[id] = std::move(response);
    answered_.notify_all();
  }

  void publish(std::string_view event, std::string_view data) override {
    const std::lock_guard lock(mutex_);
    std::string message = "event: " + std::string(event) + "\n";
    // Each line of the data is a data field of its own.
    std::size_t start = 0;
    while (true) {
      const std::size_t end = data.find('\n', start);
      message += "data: " + std::string(data.substr(start, end - start)) + "\n";
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
    latestEvent_ = message + "\n";
    ++eventGeneration_;
    eventPublished_.notify_all();
  }

  void stop() override {
    {
      const std::lock_guard lock(mutex_);
      if (stopped_) return;
      stopped_ = stopping_ = true;
      requestsQueued_.notify_all();
      answered_.notify_all();
      eventPublished_.notify_all();
    }
    // cpp-httplib's stop() does nothing until its loop has begun.
    while (!processor_.is_running() && !listenerEnded_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    processor_.stop();
    if (listener_.joinable()) listener_.join();
    {
      const std::lock_guard lock(workMutex_);
      workStopping_ = true;
      workQueued_.notify_all();
    }
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
    readerStopping_ = true;
    wakeReader();
    if (reading_.joinable()) reading_.join();
  }

 private:
  // ---- the reading thread: every connection that is not with a worker ----

  void adopt(int socket) {
    const int flags = ::fcntl(socket, F_GETFL);
    const int yes = 1;
    if (flags < 0 || ::fcntl(socket, F_SETFL, flags | O_NONBLOCK) != 0) {
      ::close(socket);
      return;
    }
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    {
      const std::lock_guard lock(handoffMutex_);
      adopted_.push_back(socket);
    }
    wakeReader();
  }

  void wakeReader() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
  }

  void readConnections() {
    std::vector<pollfd> polled;
    std::vector<Connection*> polledConnections;
    while (true) {
      takeHandedBack();
      if (readerStopping_) break;
      const auto now = Clock::now();
      polled.assign(1, pollfd{wake_, POLLIN, 0});
      polledConnections.assign(1, nullptr);
      auto nearest = now + std::chrono::hours(1);
      for (auto& [fd, connection] : connections_) {
        short events = 0;
        switch (connection->phase) {
          case Connection::Phase::waiting:
          case Connection::Phase::reading:
          case Connection::Phase::draining:
            events = POLLIN;
            break;
          case Connection::Phase::sending:
            events = POLLOUT;
            break;
          case Connection::Phase::working:
            continue;
        }
        polled.push_back(pollfd{fd, events, 0});
        polledConnections.push_back(connection.get());
        nearest = std::min(nearest, connection->deadline);
      }
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(nearest - now);
      const int ready =
          ::poll(polled.data(), polled.size(), static_cast<int>(std::max<long>(0, wait.count())));
      if (ready < 0 && errno != EINTR) break;
      if (polled[0].revents != 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = ::read(wake_, &count, sizeof count);
      }
      for (std::size_t i = 1; i < polled.size(); ++i) {
        if (polled[i].revents == 0) continue;
        // What one connection cannot be given (memory, under a limit) ends that connection.
        try {
          onReady(*polledConnections[i]);
        } catch (const std::exception&) {
          close(*polledConnections[i]);
        }
      }
      const auto after = Clock::now();
      for (auto& [fd, connection] : connections_) {
        if (connection->phase != Connection::Phase::working && connection->deadline <= after &&
            !closing_.contains(fd)) {
          expire(*connection);
        }
      }
      std::erase_if(connections_, [&](const auto& item) {
        if (!closing_.contains(item.first)) return false;
        forget(*item.second);
        return true;
      });
      closing_.clear();
    }
    // Stopping: the workers have ended, so every connection is here.
    connections_.clear();
    const std::lock_guard lock(handoffMutex_);
    for (const int socket : adopted_) ::close(socket);
    adopted_.clear();
  }

  // New sockets, and connections the workers have answered on.
  void takeHandedBack() {
    std::vector<int> adopted;
    std::vector<std::pair<Connection*, bool>> returned;
    {
      const std::lock_guard lock(handoffMutex_);
      adopted.swap(adopted_);
      returned.swap(returned_);
    }
    for (const auto& [connection, answered] : returned) {
      if (!answered) {
        close(*connection);
        continue;
      }
      ++connection->served;
      try {
        if (!connection->unsent.empty()) {
          begin(*connection, Connection::Phase::sending, kWriteTimeout);
        } else {
          sent(*connection);
        }
      } catch (const std::exception&) {
        close(*connection);
      }
    }
    for (const int socket : adopted) {
      try {
        adoptNow(socket);
      } catch (const std::exception&) {
        // The socket is closed: it could not be given room.
      }
    }
    std::erase_if(connections_, [&](const auto& item) {
      if (!closing_.contains(item.first)) return false;
      forget(*item.second);
      return true;
    });
    closing_.clear();
  }

  void adoptNow(int socket) {
    std::unique_ptr<Connection> connection;
    try {
      connection = std::make_unique<Connection>(socket, limits_.maxBody);
    } catch (...) {
      ::close(socket);
      throw;
    }
    const std::string& client = connection->peer.first;
    if (perClient_[client] >= kMostConnectionsPerClient) pushOut(&client);
    if (connections_.size() - closing_.size() >= kMostConnections) pushOut(nullptr);
    if (connections_.size() - closing_.size() >= kMostConnections) return;  // closes it
    connections_.emplace(socket, std::move(connection));
    ++perClient_[client];
  }

  // Closes the connection of `client` (or of any client) that has waited longest without a
  // request answered on it, if it is not with a worker.
  void pushOut(const std::string* client) {
    Connection* oldest = nullptr;
    const auto key = [](const Connection& c) { return std::make_pair(c.served > 0, c.since); };
    for (auto& [fd, connection] : connections_) {
      if (connection->phase == Connection::Phase::working || closing_.contains(fd)) continue;
      if (client != nullptr && connection->peer.first != *client) continue;
      if (oldest == nullptr || key(*connection) < key(*oldest)) oldest = connection.get();
    }
    if (oldest != nullptr) close(*oldest);
  }

  void forget(const Connection& connection) {
    const auto counted = perClient_.find(connection.peer.first);
    if (counted != perClient_.end() && --counted->second == 0) perClient_.erase(counted);
  }

  void close(Connection& connection) { closing_.insert(connection.fd); }

  void begin(Connection& connection, Connection::Phase phase, Clock::duration timeout) {
    connection.phase = phase;
    connection.since = Clock::now();
    connection.deadline = connection.since + timeout;
  }

  void onReady(Connection& connection) {
    if (closing_.contains(connection.fd)) return;
    if (connection.phase == Connection::Phase::sending) {
      if (!connection.flush()) return close(connection);
      if (connection.unsent.empty()) sent(connection);
      return;
    }
    char buffer[16 * 1024];
    const ssize_t n = ::recv(connection.fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n <= 0) return close(connection);
    if (connection.phase == Connection::Phase::draining) {
      connection.drained += static_cast<std::size_t>(n);
      if (connection.drained > kMostDrained) close(connection);
      return;
    }
    read(connection, std::string_view(buffer, static_cast<std::size_t>(n)));
  }

  void read(Connection& connection, std::string_view input) {
    if (connection.phase == Connection::Phase::waiting) {
      begin(connection, Connection::Phase::reading, kRequestTimeout);
    }
    connection.reader.read(input);
    if (connection.reader.takeContinue()) {
      connection.queue("HTTP/1.1 100 Continue\r\n\r\n");
      if (!connection.flush()) return close(connection);
    }
    if (const auto& refusal = connection.reader.refusal()) return refuse(connection, *refusal);
    if (!connection.reader.complete()) return;
    connection.pending.assign(input);
    connection.request = connection.reader.request();
    connection.reader = RequestReader(limits_.maxBody);
    connection.phase = Connection::Phase::working;
    const std::lock_guard lock(workMutex_);
    work_.push_back(&connection);
    workQueued_.notify_one();
  }

  void refuse(Connection& connection, const Refusal& refusal) {
    connection.queue(refusalText(refusal));
    connection.closeAfterSending = true;
    if (!connection.flush()) return close(connection);
    if (!connection.unsent.empty())
      return begin(connection, Connection::Phase::sending, kWriteTimeout);
    sent(connection);
  }

  // The answer is out: the next request, or the close.
  void sent(Connection& connection) {
    if (connection.closeAfterSending) {
      ::shutdown(connection.fd, SHUT_WR);
      return begin(connection, Connection::Phase::draining, kLinger);
    }
    begin(connection, Connection::Phase::waiting, kIdleTimeout);
    if (!connection.pending.empty()) {
      const std::string pending = std::exchange(connection.pending, {});
      read(connection, pending);
    }
  }

  void expire(Connection& connection) {
    if (connection.phase == Connection::Phase::reading) {
      return refuse(connection, {408, "the request did not come whole within 10 s"});
    }
    close(connection);
  }

  // ---- the workers: one whole request at a time ----

  void work() {
    while (true) {
      Connection* connection = nullptr;
      {
        std::unique_lock lock(workMutex_);
        workQueued_.wait(lock, [this] { return workStopping_ || !work_.empty(); });
        if (workStopping_) return;
        connection = work_.front();
        work_.pop_front();
      }
      ConnectionStream stream(*connection);
      bool closed = false;
      const bool last = connection->served + 1 >= kMostRequestsPerConnection;
      const bool answered = processor_.answer(stream, last, closed) && !connection->broken;
      connection->closeAfterSending = last || closed;
      connection->request.clear();
      {
        const std::lock_guard lock(handoffMutex_);
        returned_.emplace_back(connection, answered);
      }
      wakeReader();
    }
  }

  void handle(const httplib::Request& request, httplib::Response& response) {
    HttpRequest copy{.method = request.method, .path = request.path, .body = request.body};
    for (const auto& [name, value] : request.params) copy.query.emplace_back(name, value);
    for (const auto& [name, value] : request.headers) copy.headers.emplace_back(name, value);

    std::unique_lock lock(mutex_);
    if (stopping_) return refuse(response, 503, "the preview is stopping");
    const std::uint64_t id = nextId_++;
    waiting_.insert(id);
    queue_.push_back({id, std::move(copy)});
    requestsQueued_.notify_one();
    answered_.wait_for(lock, limits_.answerTimeout,
                       [&] { return stopping_ || answers_.contains(id); });
    waiting_.erase(id);
    const auto found = answers_.find(id);
    if (found == answers_.end()) {
      std::erase_if(queue_, [id](const Pending& pending) { return pending.id == id; });
      return refuse(response, 503, stopping_ ? "the preview is stopping" : "the preview is busy");
    }
    HttpResponse answer = std::move(found->second);
    answers_.erase(found);

    for (const auto& [name, value] : answer.headers) response.set_header(name, value);
    if (!answer.eventStream) {
      response.status = answer.status;
      response.set_content(answer.body, answer.contentType);
      return;
    }
    if (streams_ >= limits_.maxEventStreams) {
      return refuse(response, 503, "too many pages are open on this preview");
    }
    ++streams_;
    response.status = 200;
    response.set_header("Cache-Control", "no-store");
    // A new stream starts with nothing to send: the page draws what it asks for when it opens.
    const auto seen = std::make_shared<std::uint64_t>(eventGeneration_);
    response.set_chunked_content_provider(
        "text/event-stream",
        [this, seen](std::size_t offset, httplib::DataSink& sink) {
          if (offset == 0) return sink.write("retry: 1000\n\n", 13);
          // Waits for an event or the heartbeat, looking now and then whether the client has
          // gone: a closed page frees its place at once, not at the next heartbeat.
          std::unique_lock streamLock(mutex_);
          const auto heartbeat = Clock::now() + kStreamHeartbeat;
          while (!stopping_ && eventGeneration_ == *seen && Clock::now() < heartbeat) {
            eventPublished_.wait_for(streamLock, kStreamPeerCheck);
            streamLock.unlock();
            const bool taking = sink.is_writable();
            streamLock.lock();
            if (!taking) return false;
          }
          if (stopping_) {
            streamLock.unlock();
            sink.done();
            return true;
          }
          std::string message = ": idle\n\n";
          if (eventGeneration_ != *seen) {
            *seen = eventGeneration_;
            message = latestEvent_;
          }
          streamLock.unlock();
          return sink.write(message.data(), message.size());
        },
        [this](bool) {
          const std::lock_guard releaseLock(mutex_);
          --streams_;
        });
  }

  static void refuse(httplib::Response& response, int status, const std::string& why) {
    response.status = status;
    response.set_content(why + "\n", "text/plain; charset=utf-8");
  }

  const HttpServerLimits limits_;
  Processor processor_;
  int port_ = -1;
  int wake_ = -1;
  std::thread listener_;
  std::thread reading_;
  std::vector<std::thread> workers_;

  // The reading thread's own.
  std::map<int, std::unique_ptr<Connection>> connections_;
  std::map<std::string, std::size_t> perClient_;
  std::set<int> closing_;

  // Between the reading thread, the accept loop and the workers.
  std::mutex handoffMutex_;
  std::vector<int> adopted_;
  std::vector<std::pair<Connection*, bool>> returned_;
  std::mutex workMutex_;
  std::condition_variable workQueued_;
  std::deque<Connection*> work_;
  bool workStopping_ = false;  // under workMutex_
  std::atomic<bool> readerStopping_ = false;
  std::atomic<bool> listenerEnded_ = false;

  std::mutex mutex_;
  std::condition_variable requestsQueued_;
  std::condition_variable answered_;
  std::condition_variable eventPublished_;
  std::deque<Pending> queue_;
  std::set<std::uint64_t> waiting_;
  std::map<std::uint64_t, HttpResponse> answers_;
  std::uint64_t nextId_ = 1;
  std::uint64_t eventGeneration_ = 0;
  std::string latestEvent_;
  int streams_ = 0;
  bool stopping_ = false;
  bool stopped_ = false;
};

class HttplibEngine final : public HttpServerEngine {
 public:
  std::unique_ptr<HttpServer> start(const std::string& address, int port,
                                    const HttpServerLimits& limits) override {
    return std::make_unique<HttplibServer>(address, port, limits);
  }
};

}  // namespace

HttpServerEngine& httplibServerEngine() {
  static HttplibEngine engine;
  return engine;
}

}  // namespace host
