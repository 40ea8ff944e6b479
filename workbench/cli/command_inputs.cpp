/*
 * Turns option values into what commands work with, and refuses bad ones by throwing. The
 * exception's type picks the exit status: UsageError for a value that makes no sense, RequestError
 * for a well-formed request that cannot be met. Nothing is printed here; the command line catches
 * the exception and writes the message.
 */
#include "workbench/cli/command_inputs.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "platform/foundation/quoted_text.hpp"
#include "platform/host/bundle_widgets.hpp"
#include "platform/host/state_record_input.hpp"

namespace host {

const widgetkit::StaticWidgetDescription& homeWidget(const Request& request) {
  const auto* widget = firstWidget<widgetkit::StaticWidgetDescription>(request.widgets);
  if (widget == nullptr) throw RequestError("the extension offers no home-screen widget");
  return *widget;
}

const widgetkit::ActivityWidgetDescription& activityWidget(const Request& request) {
  const auto* activity = firstWidget<widgetkit::ActivityWidgetDescription>(request.widgets);
  if (activity == nullptr) throw RequestError("the extension offers no Live Activity");
  return *activity;
}

ui::WidgetFamily familyOption(const Request& request, std::string_view option) {
  const std::string& name = request.text(option);
  if (const auto family = homeFamilyNamed(name)) return *family;
  throw UsageError(std::string(option) + ": unknown family " + foundation::quotedText(name) +
                   " (expected " + std::string(homeFamilyNames) + ")");
}

ActivityPresentation presentationOption(const Request& request) {
  const std::string& name = request.text("--presentation");
  const auto presentation = activityPresentationNamed(name);
  if (!presentation) {
    throw UsageError("--presentation: unknown presentation " + foundation::quotedText(name) +
                     " (expected " + std::string(activityPresentationNames) + ")");
  }
  return *presentation;
}

std::string stateFileOption(const Request& request) {
  const std::string& file = request.text("--state");
  try {
    // A lone dash reads standard input; any other value is taken as a file's path.
    return file == "-" ? readStateRecord(std::cin, "standard input") : readStateRecordFile(file);
  } catch (const RequestError& error) {
    // The prefix also matters later: failureText leaves a message that starts with "--" as it is,
    // so the option is not named twice.
    throw RequestError(std::string("--state: ") + error.what());
  }
}

std::string stateRecordOption(const Request& request,
                              const widgetkit::ActivityWidgetDescription& activity) {
  const std::string& stateFile = request.text("--state");
  const std::string& checkIn = request.text("--check-in");
  // Settled before either value is read, so giving both is a usage error even when one of them is
  // malformed.
  if (!stateFile.empty() && !checkIn.empty()) {
    throw UsageError("give either --state or --check-in, not both");
  }
  if (!checkIn.empty()) {
    const auto date = foundation::Date::fromISO8601(checkIn);
    if (!date) {
      throw UsageError("--check-in: " + foundation::quotedText(checkIn) +
                       " is not an ISO-8601 instant (for example 2026-12-18T06:00:00Z)");
    }
    // stateRecordAt may be unset, and calling an empty std::function would throw
    // std::bad_function_call instead of this message.
    if (!activity.stateRecordAt) {
      throw UsageError(
          "--check-in: this activity's state is not made from an instant; use --state");
    }
    return activity.stateRecordAt(*date);
  }
  // Reached only without --check-in, so an empty --state here means neither was given.
  if (stateFile.empty()) {
    throw UsageError("give the activity's state with --state FILE|- or --check-in ISO-8601");
  }
  return stateFileOption(request);
}

void refuseNonFolder(std::string_view option, const std::string& path) {
  std::error_code error;
  // A path that does not exist yet passes. The error_code overloads keep a failed lookup from
  // throwing; exists then returns false and the path passes too.
  if (std::filesystem::exists(path, error) && !std::filesystem::is_directory(path, error)) {
    throw UsageError(std::string(option) + ": " + path + " is not a folder");
  }
}

void requireReadable(std::string_view option, const std::string& path, PathKind kind) {
  // Always throws, so the code after a refused open never sees a negative descriptor.
  const auto refuse = [&](const std::string& why) {
    throw RequestError(std::string(option) + ": " + path + " " + why);
  };
  // Non-blocking, so that opening a FIFO does not wait for a writer.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) refuse(std::string("cannot be read: ") + std::strerror(errno));
  struct stat status {};
  // Asks about the open descriptor, not the path, so the kind checked is that of what was opened.
  const bool known = ::fstat(descriptor, &status) == 0;
  ::close(descriptor);
  // Opening a folder read-only succeeds, so the kind is tested apart from the open. A failed fstat
  // leaves the status unusable and is refused for either kind.
  if (kind == PathKind::file && !(known && S_ISREG(status.st_mode))) refuse("is not a file");
  if (kind == PathKind::folder && !(known && S_ISDIR(status.st_mode))) refuse("is not a folder");
}

}  // namespace host
