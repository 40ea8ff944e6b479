#include "platform/widgetkit/widget.hpp"

namespace widgetkit::detail {

std::string unqualifiedName(std::string_view qualified) {
  // Qualifiers end at the last "::" before any template arguments.
  const std::string_view head = qualified.substr(0, qualified.find('<'));
  const std::size_t separator = head.rfind("::");
  return std::string(separator == std::string_view::npos ? qualified
                                                         : qualified.substr(separator + 2));
}

}  // namespace widgetkit::detail
