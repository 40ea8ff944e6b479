#pragma once

// The HTTP server under the live preview, as a transport only: requests are queued for the
// caller's own threads, which answer each by its id, so that the page's routes, its checks and its
// drawing all run on this side. The server's own threads read, bound and write requests, and hold
// the page's event streams.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

using HttpFields = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method;
  std::string path;  // decoded, without the query
  HttpFields query;  // decoded, in order
  HttpFields headers;
  std::string body;

  // The first field of that name; header names are matched without regard to case.
  std::optional<std::string> header(std::string_view name) const;
  std::optional<std::string> parameter(std::string_view name) const;
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
  HttpFields headers;
  // The connection becomes an event stream (text/event-stream) of what is published.
  bool eventStream = false;
};

struct HttpServerLimits {
  std::size_t maxBody = 64 * 1024;  // larger bodies are refused with 413
  int threads = 12;                 // each open event stream holds one
  int maxEventStreams = 8;          // more are refused with 503, so requests always find a thread
  std::chrono::milliseconds answerTimeout{10000};  // then 503
};

class HttpServer {
 public:
  struct Pending {
    std::uint64_t id;
    HttpRequest request;
  };

  virtual ~HttpServer() = default;

  virtual int port() const = 0;
  // The next request, or nullopt after `timeout` or once the server stops.
  virtual std::optional<Pending> nextRequest(std::chrono::milliseconds timeout) = 0;
  // Answers a request; an id whose connection has given up is ignored.
  virtual void respond(std::uint64_t id, HttpResponse response) = 0;
  // Sends one event to every open event stream; a stream that falls behind gets the newest only.
  virtual void publish(std::string_view event, std::string_view data) = 0;
  // Closes the listening socket and every stream, and waits for the server's threads.
  virtual void stop() = 0;
};

// What starts servers: cpp-httplib, linked into a program or loaded from its module (see
// engines.hpp), so that no other run of the executable maps it and its libraries.
class HttpServerEngine {
 public:
  virtual ~HttpServerEngine() = default;
  // Listens on `address`:`port` (port 0: a free one). Throws std::runtime_error when it cannot.
  virtual std::unique_ptr<HttpServer> start(const std::string& address, int port,
                                            const HttpServerLimits& limits) = 0;
};

// Hands the process its engine, before any thread asks for it: the executable's entry gives the
// one it loads, a test's main the one it links. `engine` lives until the process exits.
void useHttpServer(HttpServerEngine& engine);

// The engine handed over; asking for it before any is handed over is a broken invariant.
HttpServerEngine& httpServerEngine();

}  // namespace host
