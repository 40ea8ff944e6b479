#include "workbench/cli/extension_commands.hpp"

#include "workbench/cli/command_inputs.hpp"
#include "workbench/cli/command_line.hpp"
#include "workbench/output/json_output.hpp"

namespace host {

// The provider is asked as the command line's world is: on this thread, in the run's scope.

int runWidgets(const Request& request) {
  request.out << widgetsJson(request.widgets, request.world);
  return exitSuccess;
}

int runPlaceholder(const Request& request) {
  request.out << entryJson(homeWidget(request).placeholder({}));
  return exitSuccess;
}

int runSnapshot(const Request& request) {
  request.out << entryJson(homeWidget(request).snapshot({.isPreview = request.flag("--preview")}));
  return exitSuccess;
}

int runTimeline(const Request& request) {
  request.out << timelineJson(homeWidget(request).timeline({}));
  return exitSuccess;
}

}  // namespace host
