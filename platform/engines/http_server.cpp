#include "platform/engines/http_server.hpp"

#include "platform/foundation/ascii.hpp"

namespace host {

std::optional<std::string> HttpRequest::header(std::string_view name) const {
  for (const auto& [field, value] : headers) {
    if (foundation::ascii::lowercased(field) == foundation::ascii::lowercased(name)) return value;
  }
  return std::nullopt;
}

std::optional<std::string> HttpRequest::parameter(std::string_view name) const {
  for (const auto& [field, value] : query) {
    if (field == name) return value;
  }
  return std::nullopt;
}

}  // namespace host
