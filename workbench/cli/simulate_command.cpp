#include "workbench/cli/simulate_command.hpp"

#include <fstream>
#include <iterator>

#include "platform/foundation/user_defaults.hpp"
#include "platform/host/address_space.hpp"
#include "platform/host/placement.hpp"
#include "workbench/cli/command_inputs.hpp"
#include "workbench/cli/command_line.hpp"
#include "workbench/cli/message_line.hpp"
#include "workbench/time/private_containers.hpp"
#include "workbench/time/simulation.hpp"

namespace host {
namespace {

foundation::Date instantOption(const char* option, const std::string& text) {
  const auto date = foundation::Date::fromISO8601(text);
  if (!date) {
    throw UsageError(std::string(option) + ": " + quotedArgument(text) +
                     " is not an ISO-8601 instant (for example 2026-12-18T06:00:00Z)");
  }
  return *date;
}

std::string eventsFile(const std::string& path) {
  requireReadable("--events", path, PathKind::file);
  std::error_code error;
  constexpr std::uintmax_t largest = 16 << 20;
  if (std::filesystem::file_size(path, error) > largest) {
    throw RequestError("--events: " + path + " is larger than 16 MiB");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw RequestError("--events: " + path + " cannot be read");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The suite the events write to: --suite, or the one app group the containers root holds.
std::string suiteFor(const std::string& named, const std::filesystem::path& root) {
  if (!named.empty()) {
    if (!foundation::UserDefaults::isValidSuiteName(named)) {
      throw UsageError("--suite: " + quotedArgument(named) + " is not a valid suite name");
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

int runSimulate(const Request& request) {
  const auto& widget = homeWidget(request);
  const HostWorld& world = request.world;
  SimulationRequest simulation;
  simulation.family = familyOption(request);
  const std::string& from = request.text("--from");
  const std::string& to = request.text("--to");
  simulation.from = instantOption("--from", from);
  simulation.to = instantOption("--to", to);
  if (simulation.to < simulation.from) {
    throw UsageError("--to: the day ends (" + to + ") before it starts (" + from + ")");
  }
  if (const std::string& events = request.text("--events"); !events.empty()) {
    simulation.events = fromOption("--events", [&] {
      return parseStoreEvents(eventsFile(events), simulation.from, simulation.to);
    });
  }
  const bool writes =
      std::any_of(simulation.events.begin(), simulation.events.end(),
                  [](const auto& e) { return e.action != StoreEvent::Action::reload; });
  const std::string& suite = request.text("--suite");
  if (writes || !suite.empty()) simulation.suite = suiteFor(suite, world.containersRoot);
  const std::string& out = request.text("--out");
  refuseNonFolder("--out", out);

  requireAddressSpace(drawingAddressSpace, "draw");
  const PrivateContainers containers(world.containersRoot);
  HostWorld privateWorld = world;
  privateWorld.containersRoot = containers.root();
  const Simulation day = simulate(widget, simulation, privateWorld);
  writeSimulation(day, simulation, out, request.err);
  return exitSuccess;
}

}  // namespace host
