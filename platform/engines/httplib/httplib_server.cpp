#include "platform/engines/httplib/httplib_server.hpp"

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace host {
namespace {

// How often an idle event stream sends a comment, so that a closed page is noticed and its thread
// freed; browsers reconnect an event stream by themselves.
constexpr auto kStreamHeartbeat = std::chrono::seconds(10);

class HttplibServer final : public HttpServer {
 public:
  HttplibServer(const std::string& address, int port, const HttpServerLimits& limits)
      : limits_(limits) {
    const auto threads = static_cast<std::size_t>(std::max(2, limits.threads));
    server_.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server_.set_payload_max_length(limits.maxBody);
    server_.set_read_timeout(5);
    server_.set_write_timeout(5);
    // A page keeps its connections open; a short idle time lets stop() return soon.
    server_.set_keep_alive_timeout(1);
    server_.set_tcp_nodelay(true);
    // The library's default also sets SO_REUSEPORT, which would let a second process bind the
    // same port and take a share of the page's connections.
    server_.set_socket_options([](int socket) {
      const int yes = 1;
      ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
      handle(request, response);
    };
    server_.Get(".*", handler);
    server_.Post(".*", handler);
    server_.Put(".*", handler);
    server_.Patch(".*", handler);
    server_.Delete(".*", handler);
    server_.Options(".*", handler);
    port_ = port == 0 ? server_.bind_to_any_port(address)
                      : (server_.bind_to_port(address, port) ? port : -1);
    if (port_ <= 0) {
      throw std::runtime_error(
          "cannot listen on " + address + ":" + std::to_string(port) +
          (port == 0 ? "" : " (is the port taken? --port 0 picks a free one)"));
    }
    listener_ = std::thread([this] { server_.listen_after_bind(); });
  }

  ~HttplibServer() override { stop(); }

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
    server_.stop();
    if (listener_.joinable()) listener_.join();
  }

 private:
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
          std::unique_lock streamLock(mutex_);
          if (offset == 0) {
            streamLock.unlock();
            return sink.write("retry: 1000\n\n", 13);
          }
          eventPublished_.wait_for(streamLock, kStreamHeartbeat,
                                   [&] { return stopping_ || eventGeneration_ != *seen; });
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
  httplib::Server server_;
  int port_ = -1;
  std::thread listener_;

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
