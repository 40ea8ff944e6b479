/*
 * Turns the request's text options into a SimulationRequest, simulates the widget over that span
 * and writes the result to the output folder. Options are checked first, and a bad one ends the
 * run with a thrown error before anything is drawn. The events are parsed before the suite is
 * chosen, because only they tell whether a suite to write to is needed. The suites are asked of
 * the request's own world, while the simulation runs in the world made from the private
 * containers.
 */
#include "workbench/cli/simulate_command.hpp"

#include <algorithm>

#include "platform/foundation/quoted_text.hpp"
#include "platform/foundation/user_defaults.hpp"
#include "platform/host/address_space.hpp"
#include "platform/host/placement.hpp"
#include "workbench/cli/command_inputs.hpp"
#include "workbench/cli/command_line.hpp"
#include "workbench/time/bounded_file.hpp"
#include "workbench/time/private_containers.hpp"
#include "workbench/time/simulation.hpp"

namespace host {
namespace {

foundation::Date instantOption(const char* option, const std::string& text) {
  const auto date = foundation::Date::fromISO8601(text);
  if (!date) {
    throw UsageError(std::string(option) + ": " + foundation::quotedText(text) +
                     " is not an ISO-8601 instant (for example 2026-12-18T06:00:00Z)");
  }
  return *date;
}

// 10,000 events with their writes fit in a few megabytes.
constexpr std::size_t kLargestEventsFile = std::size_t{16} << 20;

// The suite the events write to: --suite, which must be one the widget reads, or the one suite
// it reads; none when nothing is written and none is named.
std::string suiteFor(const std::string& named, const std::vector<std::string>& read, bool writes) {
  // Joined for the error messages only, as in "a, b"; the checks below use the vector itself.
  std::string reads;
  for (const std::string& suite : read) reads += (reads.empty() ? "" : ", ") + suite;
  if (reads.empty()) reads = "no app group";
  if (!named.empty()) {
    // Validity comes before membership, so a malformed name is reported as malformed rather than
    // as one the widget does not read.
    if (!foundation::UserDefaults::isValidSuiteName(named)) {
      throw UsageError("--suite: " + foundation::quotedText(named) + " is not a valid suite name");
    }
    if (std::find(read.begin(), read.end(), named) == read.end()) {
      throw UsageError("--suite: the widget reads " + reads + ", not " +
                       foundation::quotedText(named));
    }
    return named;
  }
  // Without a write, several suites or none are no error and the result is empty. The choice has
  // to be unambiguous only once an event needs a destination.
  if (!writes) return {};
  if (read.size() == 1) return read.front();
  if (read.empty()) {
    throw UsageError("--events: the widget reads no app group, so what they write is never shown");
  }
  throw UsageError("--suite: the widget reads " + reads + "; name the one the events write to");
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
  // Equal instants pass, so a span of zero length is accepted.
  if (simulation.to < simulation.from) {
    throw UsageError("--to: the day ends (" + to + ") before it starts (" + from + ")");
  }
  // Both sides are in seconds, and a span of exactly the longest length is still allowed.
  if (simulation.to.timeIntervalSinceReferenceDate() -
          simulation.from.timeIntervalSinceReferenceDate() >
      longestSimulationDays * 86400.0) {
    throw UsageError("--to: " + to + " is more than " + std::to_string(longestSimulationDays) +
                     " days after --from " + from);
  }
  if (const std::string& events = request.text("--events"); !events.empty()) {
    requireReadable("--events", events, PathKind::file);
    simulation.events = fromOption("--events", [&] {
      std::string text;
      try {
        // Only reading is inside the try: a read failure gets the file's path put before its
        // reason, while a parse failure leaves as parseStoreEvents threw it.
        text = boundedFileText(events, kLargestEventsFile);
      } catch (const InputError& error) {
        throw InputError(events + ": " + error.what());
      }
      return parseStoreEvents(text, simulation.from, simulation.to);
    });
  }
  // A file holding nothing but reloads counts as not writing, so it needs no suite.
  const bool writes =
      std::any_of(simulation.events.begin(), simulation.events.end(),
                  [](const auto& e) { return e.action != StoreEvent::Action::reload; });
  // Readers never write: the widget is asked in place which suites it reads.
  simulation.suite =
      suiteFor(request.text("--suite"),
               suitesRead(widget, simulation.family, simulation.from, world), writes);
  const std::string& out = request.text("--out");
  refuseNonFolder("--out", out);

  requireAddressSpace(drawingAddressSpace, "draw");
  // A local of the whole function, so it outlives both the simulation that runs in its world and
  // the writing of the results.
  PrivateContainers containers(world.containersRoot);
  const Simulation day = simulate(widget, simulation, containers.world(world));
  writeSimulation(day, simulation, out, request.err);
  return exitSuccess;
}

}  // namespace host
