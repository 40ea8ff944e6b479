/*
 * Looks up request fields and keeps the process's one engine pointer, which useHttpServer must
 * store before httpServerEngine is called.
 */
#include "platform/engines/http_server.hpp"

#include <atomic>

#include "platform/foundation/ascii.hpp"
#include "platform/foundation/broken_invariant.hpp"

namespace host {
namespace {

std::atomic<HttpServerEngine*> handedOver = nullptr;

}  // namespace

std::optional<std::string> HttpRequest::header(std::string_view name) const {
  for (const auto& [field, value] : headers) {
    if (foundation::ascii::lowercased(field) == foundation::ascii::lowercased(name)) return value;
  }
  return std::nullopt;
}

std::optional<std::string> HttpRequest::parameter(std::string_view name) const {
  // Unlike header names, parameter names must match in case; a repeated name gives its first
  // value.
  for (const auto& [field, value] : query) {
    if (field == name) return value;
  }
  return std::nullopt;
}

void useHttpServer(HttpServerEngine& engine) {
  // Keeps the address only. The release store pairs with the acquire load below, so a thread that
  // sees the pointer also sees the engine fully built.
  handedOver.store(&engine, std::memory_order_release);
}

HttpServerEngine& httpServerEngine() {
  HttpServerEngine* engine = handedOver.load(std::memory_order_acquire);
  if (engine == nullptr) {
    foundation::brokenInvariant(
        "no HTTP server engine: the program's entry hands one over with host::useHttpServer");
  }
  return *engine;
}

}  // namespace host
