#include "workbench/cli/preview_command.hpp"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <iostream>
#include <thread>

#include "platform/engines/http_server.hpp"
#include "platform/host/address_space.hpp"
#include "platform/host/errors.hpp"
#include "workbench/cli/command_inputs.hpp"
#include "workbench/cli/command_line.hpp"
#include "workbench/cli/defaults_tool.hpp"
#include "workbench/cli/message_line.hpp"
#include "workbench/preview/file_watcher.hpp"
#include "workbench/preview/preview_site.hpp"

namespace host {
namespace {

// Requests are answered on threads of ours, each drawing in a world of its own, so that a control
// change's seven pictures are drawn and encoded at once.
constexpr int kAnsweringThreads = 8;

}  // namespace

int runPreview(const Request& request) {
  PreviewSettings settings{.world = request.world, .runDefaults = runDefaults};
  if (const std::string& scenarios = request.text("--scenarios"); !scenarios.empty()) {
    requireReadable("--scenarios", scenarios, PathKind::folder);
    settings.scenarios = fromOption("--scenarios", [&] { return scenarioRoots(scenarios); });
  }
  if (const std::string& stateFile = request.text("--state"); !stateFile.empty()) {
    if (stateFile == "-") {
      throw UsageError("--state: the preview follows a file; standard input cannot be followed");
    }
    // The page follows the file, so it may be made after the preview starts; until then the
    // page cannot draw the Live Activity, which is said here rather than found there.
    std::error_code error;
    if (!std::filesystem::exists(stateFile, error)) {
      request.err << messageLine("warning", "--state: " + stateFile +
                                                " does not exist; the page draws the Live "
                                                "Activity once it does");
    } else {
      requireReadable("--state", stateFile, PathKind::file);
    }
    settings.stateFile = std::filesystem::absolute(stateFile);
  }
  settings.token = newPreviewToken();

  // Signals are taken by this thread alone, in sigwait below; every thread started from here on
  // inherits the mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  ::signal(SIGPIPE, SIG_IGN);

  const std::string address = "127.0.0.1";
  std::unique_ptr<HttpServer> server;
  try {
    server = httpServerEngine().start(address, request.integer("--port"), HttpServerLimits{});
  } catch (const std::exception& error) {
    throw RequestError(error.what());
  }
  settings.authority = address + ":" + std::to_string(server->port());
  const std::string url = "http://" + settings.authority + "/";
  PreviewSite site(request.widgets, std::move(settings));

  FileWatcher watcher(site.followedTrees(), [&] {
    try {
      server->publish(PreviewSite::changeEvent, "disk");
    } catch (const std::exception& error) {
      std::cerr << "toval-widgets: preview: " << error.what() << "\n";
    }
  });

  std::atomic<bool> stopping = false;
  std::vector<std::thread> answering;
  for (int i = 0; i < kAnsweringThreads; ++i) {
    answering.emplace_back([&] {
      while (!stopping) {
        try {
          auto pending = server->nextRequest(std::chrono::milliseconds(250));
          if (pending) server->respond(pending->id, site.answer(pending->request));
        } catch (const std::exception& error) {
          std::cerr << "toval-widgets: preview: " << error.what() << "\n";
        }
      }
    });
  }

  const auto stop = [&] {
    stopping = true;
    server->stop();
    for (std::thread& thread : answering) thread.join();
  };
  // Every request may draw, on the threads just started.
  try {
    requireAddressSpace(drawingAddressSpace, "draw");
  } catch (...) {
    stop();
    throw;
  }

  request.out << url << std::endl;
  request.err << "toval-widgets: preview at " << url << " (Ctrl-C stops it)\n";

  int signal = 0;
  while (sigwait(&stopSignals, &signal) != 0) {
  }
  request.err << "toval-widgets: preview stopped (" << (signal == SIGINT ? "SIGINT" : "SIGTERM")
              << ")\n";
  stop();
  return exitSuccess;
}

}  // namespace host
