#pragma once

// The host's command line, `toval-widgets`: one request per run. Output a program reads is JSON on
// stdout; messages go to stderr. Exit status 0 on success, 1 when a request fails, 2 for bad usage.

#include <string>
#include <vector>

#include "platform/widgetkit/widget_configuration.hpp"

namespace host {

inline constexpr int exitSuccess = 0;
inline constexpr int exitRequestFailed = 1;
inline constexpr int exitUsage = 2;

int runCommandLine(const std::vector<std::string>& arguments,
                   const std::vector<widgetkit::WidgetDescription>& widgets);

}  // namespace host
