#include "workbench/cli/message_line.hpp"

#include "platform/widgetkit/finding.hpp"

namespace host {

// Past this a line is cut: a guard against a flood, far above any message of ours with its paths.
constexpr std::size_t kLongestMessage = 1024;
constexpr std::size_t kLongestArgument = 64;

std::string messageLine(std::string_view level, std::string_view message) {
  return "toval-widgets: " + std::string(level) + ": " +
         widgetkit::escapedStored(message, kLongestMessage) + "\n";
}

std::string quotedArgument(std::string_view argument) {
  return widgetkit::quotedStored(argument, kLongestArgument);
}

std::string shownArgument(std::string_view argument) {
  return widgetkit::escapedStored(argument, kLongestArgument);
}

}  // namespace host
