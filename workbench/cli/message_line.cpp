#include "workbench/cli/message_line.hpp"

#include "platform/foundation/quoted_text.hpp"

namespace host {

// Past this a line is cut: a guard against a flood, far above any message of ours with its paths.
constexpr std::size_t kLongestMessage = 1024;

std::string messageLine(std::string_view level, std::string_view message) {
  return "toval-widgets: " + std::string(level) + ": " +
         foundation::escapedText(message, kLongestMessage) + "\n";
}

}  // namespace host
