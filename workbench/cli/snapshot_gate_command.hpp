#pragma once

// The `verify` and `record` commands: their options, and the run.

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "platform/host/host_world.hpp"
#include "platform/widgetkit/widget_configuration.hpp"

namespace host {

struct SnapshotGateCommand {
  CLI::App* verify = nullptr;
  CLI::App* record = nullptr;
  std::string references;
  std::string scenarios;
  std::string suite;
  std::string recordMode;
  std::string report = "verify-report";
  std::string junit;
  double precision = 1;
  double perceptualPrecision = 1;

  // Adds the commands to `app`, each only when `define` gives it (it returns null for a command
  // this run does not name).
  template <class Define>
  void addTo(Define&& define) {
    verify = define("verify", "Compare every snapshot of the suite with its reference");
    record = define("record",
                    "Record every snapshot of the suite as its reference (verify --record all)");
    for (CLI::App* command : {verify, record}) {
      if (command != nullptr) addOptions(*command, command == verify);
    }
  }

  bool ran() const { return (verify && verify->parsed()) || (record && record->parsed()); }

  // The exit status.
  int run(const std::vector<widgetkit::WidgetDescription>& widgets, const HostWorld& world) const;

 private:
  void addOptions(CLI::App& command, bool takesRecordMode);
};

}  // namespace host
