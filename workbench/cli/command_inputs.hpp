#pragma once

// What the commands read from their options, each read once for all of them: the bundle's
// widgets, a family, a presentation, a state record, a folder to write. Errors name the option.

#include <string>
#include <string_view>

#include "platform/host/errors.hpp"
#include "platform/host/placement.hpp"
#include "platform/widgetkit/widget_configuration.hpp"
#include "workbench/cli/command.hpp"

namespace host {

// Throw RequestError when the bundle has none.
const widgetkit::StaticWidgetDescription& homeWidget(const Request& request);
const widgetkit::ActivityWidgetDescription& activityWidget(const Request& request);

ui::WidgetFamily familyOption(const Request& request, std::string_view option = "--family");
ActivityPresentation presentationOption(const Request& request);

// The record --state names: a file, or - for standard input.
std::string stateFileOption(const Request& request);
// The record --state names or the one --check-in makes; exactly one of them.
std::string stateRecordOption(const Request& request,
                              const widgetkit::ActivityWidgetDescription& activity);

// A folder the command writes into: a usage error when something else is in its place.
void refuseNonFolder(std::string_view option, const std::string& path);

// A file or folder an option names for reading: a failed request, not bad usage, when it is not
// there, cannot be opened or is of the other kind (a FIFO as a file would be read without end).
// What it holds is the reader's to judge.
enum class PathKind { file, folder };
void requireReadable(std::string_view option, const std::string& path, PathKind kind);

// `read()`, with what it finds wrong in the input said as the option's fault.
template <class Read>
auto fromOption(std::string_view option, Read&& read) -> decltype(read()) {
  try {
    return read();
  } catch (const InputError& error) {
    throw UsageError(std::string(option) + ": " + error.what());
  }
}

}  // namespace host
