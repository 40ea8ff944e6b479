#include "platform/activitykit/activity_configuration.hpp"

namespace activitykit::detail {

std::string unqualifiedTypeName(std::string_view qualified) {
  // Only the scopes before any template arguments count: "ns::Box<ns::T>" is "Box<ns::T>".
  const auto arguments = qualified.find('<');
  const auto scope = qualified.substr(0, arguments).rfind("::");
  return std::string(scope == std::string_view::npos ? qualified : qualified.substr(scope + 2));
}

}  // namespace activitykit::detail
