/*
 * Draws the chosen presentations of an activity over a range of offsets from its timer's start,
 * writes the frames out and fails if one does not fit. Offsets are parsed to signed seconds,
 * bounded, then compared, and the presentations are chosen before the activity's state is read.
 * The drawing comes last, once the options have been accepted. Both the written files and the exit
 * status come from the same list of sweeps.
 */
#include "workbench/cli/sweep_command.hpp"

#include <charconv>
#include <cmath>

#include "platform/foundation/quoted_text.hpp"
#include "platform/host/address_space.hpp"
#include "platform/host/surface.hpp"
#include "workbench/cli/command_inputs.hpp"
#include "workbench/cli/command_line.hpp"
#include "workbench/time/sweep.hpp"

namespace host {
namespace {

// The order here is the order in which `all` passes the presentations on to the sweep.
constexpr ActivityPresentation kEveryPresentation[] = {
    ActivityPresentation::lockScreen, ActivityPresentation::expanded,
    ActivityPresentation::compactLeading, ActivityPresentation::compactTrailing,
    ActivityPresentation::minimal};

// `all` leaves out the island's presentations on a device without one; naming one of them there
// is a failed request, as it is for `activity`.
std::vector<ActivityPresentation> chosenPresentations(const std::string& name,
                                                      const HostWorld& world) {
  if (name == "all") {
    std::vector<ActivityPresentation> chosen;
    for (const ActivityPresentation presentation : kEveryPresentation) {
      if (presentation == ActivityPresentation::lockScreen || world.device->dynamicIsland) {
        chosen.push_back(presentation);
      }
    }
    return chosen;
  }
  const auto presentation = activityPresentationNamed(name);
  if (!presentation) {
    throw UsageError("--presentation: unknown presentation " + foundation::quotedText(name) +
                     " (expected " + std::string(activityPresentationNames) + " or all)");
  }
  return {*presentation};
}

// A range's ends lie within this of the timer's start: a year is far past any activity's life
// (eight hours, and four more on the lock screen), and 1e300h made an instant with no ISO-8601
// form, printed as a 378-digit number.
constexpr double kLongestOffset = 8784 * 3600.0;

// An omitted option gives the fallback as it is, without the parse or the bound.
double durationOption(const char* option, const std::string& text, double fallback) {
  if (text.empty()) return fallback;
  const auto seconds = parseDuration(text);
  if (!seconds) {
    throw UsageError(std::string(option) + ": " + foundation::quotedText(text) +
                     " is not a duration (for example 90s, 45m, 1h30m or 21h)");
  }
  // The bound holds on both sides of the start and includes its ends: 8784h and -8784h pass, 8785h
  // does not.
  if (std::abs(*seconds) > kLongestOffset) {
    throw UsageError(std::string(option) + ": " + foundation::quotedText(text) +
                     " is more than 8784h (366 days) from the timer's start");
  }
  return *seconds;
}

}  // namespace

// Adds up number and unit pairs from left to right. "1h30m" gives 1 * 3600, then 30 * 60, so 5400;
// "-5m" gives -300.
std::optional<double> parseDuration(std::string_view text) {
  // One leading minus covers the whole duration, so "-1h30m" is -5400. A minus further in, as in
  // "1h-30m", is read as a negative value and refused.
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double total = 0;
  int lastUnit = 4;  // units must come in order: h, then m, then s
  while (!text.empty()) {
    double value = 0;
    // from_chars ignores the locale, so the decimal separator is a point everywhere. It also
    // accepts "inf" and "nan", which is why the value must be finite.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data() || !std::isfinite(value) || value < 0) {
      return std::nullopt;
    }
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    if (text.empty()) {
      // A lastUnit of 4 means no unit has been read yet, so "90" is taken as 90 seconds.
      if (lastUnit != 4) return std::nullopt;  // "1h30": a bare number only on its own
      total += value;
      break;
    }
    // The position in this string is the power of 60: s is 0, m is 1, h is 2. Reordering it would
    // change both the values and the order check.
    const std::string_view units = "smh";
    const std::size_t unit = units.find(text.front());
    // Positions must strictly fall, which refuses a repeated unit ("1m2m") as well as a wrong
    // order ("30m1h").
    if (unit == std::string_view::npos || static_cast<int>(unit) >= lastUnit) return std::nullopt;
    lastUnit = static_cast<int>(unit);
    total += value * std::pow(60.0, static_cast<double>(unit));
    text.remove_prefix(1);
  }
  // Finite parts can still overflow once multiplied or added, as "1e308h" does.
  if (!std::isfinite(total)) return std::nullopt;
  return negative ? -total : total;
}

int runSweep(const Request& request) {
  const std::string& from = request.text("--from");
  const std::string& to = request.text("--to");
  const std::string& named = request.text("--presentation");
  const std::string& out = request.text("--out");
  const SweepRange range{durationOption("--from", from, SweepRange{}.from),
                         durationOption("--to", to, SweepRange{}.to)};
  // The message shows the options as typed, with literals for omitted ones; a change to
  // SweepRange's defaults has to be repeated in them.
  if (range.to < range.from) {
    throw UsageError("--to: the range ends (" + (to.empty() ? "21h" : to) + ") before it starts (" +
                     (from.empty() ? "0s" : from) + ")");
  }
  const HostWorld& world = request.world;
  const auto chosen = chosenPresentations(named, world);
  refuseNonFolder("--out", out);

  const auto& activity = activityWidget(request);
  const auto presentations =
      presentationsFor(activity, stateRecordOption(request, activity), world);
  if (chosen.empty()) throw RequestError("the device shows none of these presentations");
  if (named == "all" && !world.device->dynamicIsland) {
    request.err << world.device->name << " has no Dynamic Island: sweeping the lock screen only\n";
  }
  requireAddressSpace(drawingAddressSpace, "draw");
  const std::vector<PresentationSweep> sweeps = sweep(presentations, chosen, range, world);
  // Writing comes before the check for misfits, so a failing run still leaves its output to look
  // at.
  writeSweep(sweeps, out, request.err);
  // Stops at the first misfit, by presentation and then by frame, so a single error line is
  // printed however many frames fail.
  for (const PresentationSweep& swept : sweeps) {
    for (const SweepFrame& frame : swept.frames) {
      if (!frame.fits) {
        request.err << "toval-widgets: error: " << nameOf(swept.presentation) << " does not fit at "
                    << frame.at.iso8601String() << ": " << frame.misfit << "\n";
        return exitRequestFailed;
      }
    }
  }
  return exitSuccess;
}

}  // namespace host
