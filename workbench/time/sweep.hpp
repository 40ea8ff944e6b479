#pragma once

// A Live Activity presentation swept through its timer's range: a frame at every instant where the
// timer's text changes its length (and so its layout, the digits being of one width) or stops,
// with a verdict on whether the timer fits where it is drawn.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/date.hpp"
#include "platform/host/host_world.hpp"
#include "platform/host/surface.hpp"
#include "platform/widgetkit/widget_configuration.hpp"

namespace host {

struct SweepFrame {
  foundation::Date at{0};
  double elapsed = 0;  // seconds since the timer's start
  Surface surface;
  std::optional<TimerPlacement> timer;  // the presentation's first timer; none when it shows none
  bool fits = true;
  std::string misfit;  // why it does not fit, for people
};

struct PresentationSweep {
  ActivityPresentation presentation;
  std::vector<SweepFrame> frames;
};

// The range, as offsets in seconds from the start of the activity's timer.
struct SweepRange {
  double from = 0;
  double to = 21 * 3600.0;
};

// The instant the activity's timers start: the earliest start of a timer in any of its
// presentations. Throws RequestError when none shows a timer.
foundation::Date timerStart(const widgetkit::ActivityPresentations& presentations,
                            const HostWorld& world);

// The instants a sweep of `presentation` frames: the range's first and last, and every change of
// its timers' texts between; none when it shows no timer. Lays the presentation out once, at the
// range's start. Throws InputError for a range that ends before it starts.
std::vector<foundation::Date> sweepInstants(const widgetkit::ActivityPresentations& presentations,
                                            ActivityPresentation presentation, SweepRange range,
                                            const HostWorld& world);

// Why the first of the surface's timers that does not fit fails, for people; empty when every
// timer fits (one line, not truncated, inside its slot and the surface).
std::string timerMisfit(const Surface& surface);

// That timer with the same words, for tools that point at it; none when every timer fits.
struct TimerMisfit {
  TimerPlacement timer;
  std::string reason;
};
std::optional<TimerMisfit> firstTimerMisfit(const Surface& surface);

// Lays out (and records the drawing of) each presentation at its frames' instants; draws no pixel.
// Throws InputError for a range that ends before it starts.
std::vector<PresentationSweep> sweep(const widgetkit::ActivityPresentations& presentations,
                                     const std::vector<ActivityPresentation>& chosen,
                                     SweepRange range, const HostWorld& world);

// The frames side by side, each captioned with its elapsed time and text, misfits outlined.
Surface sweepStrip(const PresentationSweep& swept, double rowWidth = 1600);

// Writes sweep.json, a PNG per frame, an animated PNG and a strip per presentation into `out`,
// all at once when every one is written (staged_output.hpp), replacing what an earlier sweep
// wrote there; reports each file on `progress` as "[n/N] name".
void writeSweep(const std::vector<PresentationSweep>& sweeps, const std::filesystem::path& out,
                std::ostream& progress);

}  // namespace host
