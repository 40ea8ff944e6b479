#include "workbench/cli/simulate_command.hpp"

#include <CLI/CLI.hpp>
#include <fstream>
#include <iterator>

#include "platform/foundation/user_defaults.hpp"
#include "platform/host/errors.hpp"
#include "platform/host/placement.hpp"
#include "workbench/cli/command_line.hpp"
#include "workbench/time/private_containers.hpp"
#include "workbench/time/simulation.hpp"

namespace host {
namespace {

foundation::Date instantOption(const char* option, const std::string& text) {
  const auto date = foundation::Date::fromISO8601(text);
  if (!date) {
    throw UsageError(std::string(option) + ": \"" + text +
                     "\" is not an ISO-8601 instant (for example 2026-12-18T06:00:00Z)");
  }
  return *date;
}

std::string eventsFile(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    throw UsageError("--events: " + path + " is not a readable file");
  }
  constexpr std::uintmax_t largest = 16 << 20;
  if (std::filesystem::file_size(path, error) > largest) {
    throw UsageError("--events: " + path + " is larger than 16 MiB");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw UsageError("--events: cannot open " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The suite the events write to: --suite, or the one app group the containers root holds.
std::string suiteFor(const std::string& named, const std::filesystem::path& root) {
  if (!named.empty()) {
    if (!foundation::UserDefaults::isValidSuiteName(named)) {
      throw UsageError("--suite: \"" + named + "\" is not a valid suite name");
    }
    return named;
  }
  std::vector<std::string> suites;
  std::error_code error;
  for (std::filesystem::directory_iterator item(root, error), end; !error && item != end;
       item.increment(error)) {
    if (item->is_directory(error)) suites.push_back(item->path().filename().string());
  }
  if (suites.size() != 1) {
    throw UsageError("--suite: the containers root holds " + std::to_string(suites.size()) +
                     " app groups; name the one the events write to");
  }
  return suites.front();
}

}  // namespace

CLI::App* defineSimulateCommand(CLI::App& app, SimulateOptions& options) {
  CLI::App* command = app.add_subcommand(
      "simulate", "A day of the home widget: reloads by policy and by the app, stale windows");
  command->add_option("--family", options.family, "small or medium")->required();
  command->add_option("--from", options.from, "The day's start, ISO-8601")->required();
  command->add_option("--to", options.to, "The day's end, ISO-8601")->required();
  command->add_option("--events", options.events,
                      "A JSON list of the app's writes, deletes and reload requests");
  command->add_option("--suite", options.suite,
                      "The app group the events write to (default: the only one in the root)");
  command->add_option("--out", options.out, "The folder to write")->required();
  return command;
}

int runSimulate(const SimulateOptions& options, const widgetkit::StaticWidgetDescription& widget,
                const HostWorld& world, std::ostream& err) {
  SimulationRequest request;
  const auto family = homeFamilyNamed(options.family);
  if (!family) {
    throw UsageError("--family: unknown family \"" + options.family + "\" (expected " +
                     std::string(homeFamilyNames) + ")");
  }
  request.family = *family;
  request.from = instantOption("--from", options.from);
  request.to = instantOption("--to", options.to);
  if (request.to < request.from) {
    throw UsageError("--to: the day ends (" + options.to + ") before it starts (" + options.from +
                     ")");
  }
  if (!options.events.empty()) {
    request.events = parseStoreEvents(eventsFile(options.events), request.from, request.to);
  }
  const bool writes = std::any_of(request.events.begin(), request.events.end(), [](const auto& e) {
    return e.action != StoreEvent::Action::reload;
  });
  if (writes || !options.suite.empty())
    request.suite = suiteFor(options.suite, world.containersRoot);
  std::error_code error;
  if (std::filesystem::exists(options.out, error) &&
      !std::filesystem::is_directory(options.out, error)) {
    throw UsageError("--out: " + options.out + " is not a folder");
  }

  const PrivateContainers containers(world.containersRoot);
  HostWorld privateWorld = world;
  privateWorld.containersRoot = containers.root();
  const Simulation simulation = simulate(widget, request, privateWorld);
  writeSimulation(simulation, request, options.out, err);
  return exitSuccess;
}

}  // namespace host
