#include "workbench/cli/preview_command.hpp"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <iostream>
#include <thread>

#include "platform/engines/http_server.hpp"
#include "platform/host/errors.hpp"
#include "workbench/cli/command_line.hpp"
#include "workbench/cli/defaults_tool.hpp"
#include "workbench/preview/file_watcher.hpp"
#include "workbench/preview/preview_site.hpp"

namespace host {
namespace {

// Requests are answered on threads of ours, each drawing in a world of its own, so that a control
// change's seven pictures are drawn and encoded at once.
constexpr int kAnsweringThreads = 8;

}  // namespace

void addPreviewOptions(CLI::App& command, PreviewOptions& options) {
  command.add_option("--port", options.port, "The port on 127.0.0.1; 0 picks a free one")
      ->type_name("PORT")
      ->check(CLI::Range(0, 65535))
      ->capture_default_str();
  command
      .add_option("--scenarios", options.scenarios,
                  "A folder of scenario containers roots, one folder each, to choose from")
      ->type_name("DIR");
  command
      .add_option("--state", options.stateFile,
                  "A Live Activity state record (JSON) to draw and follow, instead of the "
                  "page's check-in")
      ->type_name("FILE");
}

int runPreview(const PreviewOptions& options, const HostWorld& world,
               const std::vector<widgetkit::WidgetDescription>& widgets) {
  PreviewSettings settings{.world = world, .runDefaults = runDefaults};
  if (!options.scenarios.empty()) settings.scenarios = scenarioRoots(options.scenarios);
  if (!options.stateFile.empty()) {
    if (options.stateFile == "-") {
      throw UsageError("--state: the preview follows a file; standard input cannot be followed");
    }
    settings.stateFile = std::filesystem::absolute(options.stateFile);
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
    server = httpServerEngine().start(address, options.port, HttpServerLimits{});
  } catch (const std::exception& error) {
    throw RequestError(error.what());
  }
  settings.authority = address + ":" + std::to_string(server->port());
  const std::string url = "http://" + settings.authority + "/";
  PreviewSite site(widgets, std::move(settings));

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

  std::cout << url << std::endl;
  std::cerr << "toval-widgets: preview at " << url << " (Ctrl-C stops it)\n";

  int signal = 0;
  while (sigwait(&stopSignals, &signal) != 0) {
  }
  std::cerr << "toval-widgets: preview stopped (" << (signal == SIGINT ? "SIGINT" : "SIGTERM")
            << ")\n";
  stopping = true;
  server->stop();
  for (std::thread& thread : answering) thread.join();
  return exitSuccess;
}

}  // namespace host
