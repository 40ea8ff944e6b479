#pragma once

// The live preview's site: every route of the page, answered from the host's own drawing, behind
// the checks that keep it to the one page it served. Answers depend only on the request, the
// files on disk and the settings, so the server can be anything that carries requests.
//
// Safe by default: a request must name the host and port the preview printed, and name it once (a
// page of another site that rebinds its name to the loopback is refused), only the routes below
// exist, and the store and the state file change only on a POST that carries the run's token,
// which only the served page holds, and only under the containers root.
//
// Where each job is: the routes and the checks in front of them here (preview_site.cpp); the
// controls read into a world (preview_controls.cpp); what the page opens with (preview_config);
// drawing and inspecting (preview_drawing); the sweep and doctor panels (preview_checks); the store
// panel and its edits (preview_store); the state file (preview_state_file); the token
// (preview_token); the answers' shapes (preview_answers); the page itself (page/).

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "platform/engines/http_server.hpp"
#include "platform/host/host_world.hpp"
#include "platform/widgetkit/widget_configuration.hpp"
#include "workbench/gate/suite.hpp"
#include "workbench/preview/file_watcher.hpp"
#include "workbench/preview/preview_token.hpp"

namespace host {

struct PreviewSettings {
  HostWorld world;  // from the global options: the controls' defaults
  // Named containers roots to draw the home widget for, besides the world's own (read only): the
  // suite's scenarioRoots.
  std::vector<std::pair<std::string, std::filesystem::path>> scenarios;
  // The Live Activity's state record, followed on disk; without it the state is made from the
  // page's check-in.
  std::optional<std::filesystem::path> stateFile;
  std::string authority;  // "127.0.0.1:PORT", as printed
  std::string token;      // the run's secret, carried by the page's POST requests
  // The `defaults` tool the page's store edits go through, given by the command line that owns
  // it: its words in, its exit status out (0 written, 1 refused, 2 malformed).
  std::function<int(const std::vector<std::string>&, std::ostream& out, std::ostream& err)>
      runDefaults;
};

class PreviewSite {
 public:
  PreviewSite(const std::vector<widgetkit::WidgetDescription>& widgets, PreviewSettings settings);

  // Never throws: every failure is an answer.
  HttpResponse answer(const HttpRequest& request);

  // What the page is told when a file it shows changes on disk.
  static constexpr const char* changeEvent = "change";

  // What to follow on disk: the containers roots and the state file's folder.
  std::vector<FileWatcher::Tree> followedTrees() const;

  // A request that cannot be answered as asked, with the status and the one line that says why.
  struct Refusal {
    int status;
    std::string message;
  };

 private:
  // What a request's controls ask for: the world, and the state record when it draws the activity.
  struct Asked {
    HostWorld world;
    std::string record;
  };
  std::variant<Asked, Refusal> asked(const HttpRequest& request, bool drawsActivity);

  HttpResponse route(const HttpRequest& request);
  HttpResponse config() const;
  HttpResponse draw(const HttpRequest& request, bool inspecting);
  HttpResponse sweeps(const HttpRequest& request);
  HttpResponse doctor(const HttpRequest& request);
  HttpResponse stores(const HttpRequest& request);
  HttpResponse state();
  HttpResponse editStore(const HttpRequest& request);
  HttpResponse editCheckIn(const HttpRequest& request);

  std::shared_ptr<const ui::StringTable> stringTable(const std::string& locale);
  bool stateFileEditable() const;

  const widgetkit::StaticWidgetDescription* home_ = nullptr;
  const widgetkit::ActivityWidgetDescription* activity_ = nullptr;
  PreviewSettings settings_;
  foundation::Date started_;

  // Each request draws in its own thread's world (foundation::WorldScope), so requests draw at
  // once; only the string tables, loaded once a locale, are shared.
  std::mutex stringTablesLock_;
  std::map<std::string, std::shared_ptr<const ui::StringTable>> stringTables_;
};

}  // namespace host
