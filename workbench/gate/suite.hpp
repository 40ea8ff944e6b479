#pragma once

// A suite: the list of snapshots the gallery draws and the snapshot gate verifies, one definition
// for both. Each snapshot carries its own world, so snapshots draw on any thread in any order.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/host_world.hpp"
#include "platform/host/surface.hpp"
#include "platform/widgetkit/widget_configuration.hpp"

namespace host {

enum class SnapshotKind { home, activity };
std::string_view nameOf(SnapshotKind kind);

struct Snapshot {
  // Unique in its suite and the same in every run of the same suite: the image's file name
  // without ".png", and the key of its reference.
  std::string name;
  SnapshotKind kind = SnapshotKind::home;
  std::string section;  // the heading it is shown under
  std::string group;    // its row within the section (a family, a presentation), or empty
  std::string caption;
  // The strip the snapshot is a frame of (a timer's sweep, shown together on the gallery page), or
  // empty.
  std::string strip;
  HostWorld world;
  std::function<Surface(const HostWorld&)> draw;
};

// The axes a suite file sweeps. An axis left out is the run's world's setting, or the gallery's
// own sweep for schemes, system versions and elapsed times.
struct SuiteAxes {
  std::vector<const Device*> devices;
  std::vector<foundation::Locale> locales;
  std::vector<ui::DynamicTypeSize> textSizes;
  std::vector<ui::ColorScheme> schemes;
  std::vector<foundation::OperatingSystemVersion> systemVersions;
  std::vector<double> elapsedTimes;  // whole seconds since check-in, for the Live Activity
  // Each timer through a working day, a snapshot at each change of its text, when the file says
  // "sweeps": true. Finding the frames lays the presentations out, which loads the fonts before
  // the gallery's address-space check, so the gallery's own suite leaves them out.
  bool sweeps = false;
};

// Reads a suite file (JSON, its shape in the README). Throws InputError naming the file and
// what is wrong in it: not a regular file, larger than largestSuiteFile, not JSON, nested deeper
// than a suite file is, a key given twice, a number beyond a double, an unknown key, an unknown
// device, locale, text size, scheme or version, a value given twice, an empty axis. What it quotes
// of the file is cut to 64 characters.
SuiteAxes readSuiteFile(const std::filesystem::path& file);

// The folders of `scenarios` by name, sorted: each a containers root of its own. Throws InputError
// when it is not a folder or cannot be read.
std::vector<std::pair<std::string, std::filesystem::path>> scenarioRoots(
    const std::filesystem::path& scenarios);

// The most snapshots a suite may have: the examples' gallery has 104; 100,000 take about 90 s to
// verify (0.88 ms each, snapshot_gate_bench) and six minutes to record (3.5 ms each).
inline constexpr std::size_t kMostSnapshots = 100'000;

struct Suite {
  std::vector<Snapshot> snapshots;
  std::string description;  // what it is drawn for: device, locale, zone, instant
};

// The home widget for the world's store and each scenario (every folder of `scenarios` is a
// containers root of its own), in each family, scheme and system version, and the Live Activity's
// presentations at a few elapsed times (and through each timer's sweep, when the axes ask), across
// the axes. A world
// without a fixed clock is given the instant of this call, so every snapshot of a run sees the same
// "now". Throws InputError when `scenarios` is not a folder, and RequestError when the suite would
// have more than kMostSnapshots (known before anything is made, but for the frames of sweeps).
Suite makeSuite(const std::vector<widgetkit::WidgetDescription>& widgets, const HostWorld& world,
                const std::optional<std::filesystem::path>& scenarios,
                const std::optional<SuiteAxes>& axes = std::nullopt);

// Draws a snapshot in its own world (the drawing opens it): safe on any thread.
Surface drawSnapshot(const Snapshot& snapshot);

// `text` as part of a file name, one to one: ASCII letters, digits, '-' and '.' and the
// characters of `alsoKept` stay, every other byte is "_" and two hex digits.
std::string fileNamePart(std::string_view text, std::string_view alsoKept = {});

}  // namespace host
