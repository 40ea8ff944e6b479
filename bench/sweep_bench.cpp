// A sweep of all five Live Activity presentations through a working day (host::sweep, then
// host::writeSweep: a PNG per frame, an animated PNG and a strip per presentation, sweep.json),
// beside its baseline in the same run: the same frames drawn and written one by one as the
// `activity` command draws and writes an image (host::drawActivity, host::encode, an atomic write).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/clock.hpp"
#include "platform/host/host_world.hpp"
#include "platform/host/surface.hpp"
#include "platform/widgetkit/widget_configuration.hpp"
#include "shell/toval_widgets_bundle.hpp"
#include "workbench/output/atomic_file.hpp"
#include "workbench/time/sweep.hpp"

namespace {

namespace fs = std::filesystem;

using host::ActivityPresentation;

const widgetkit::ActivityWidgetDescription& activity() {
  static const std::vector<widgetkit::WidgetDescription> all =
      toval::TovalWidgetsBundle{}.body().descriptions();
  for (const auto& described : all) {
    if (const auto* found = std::get_if<widgetkit::ActivityWidgetDescription>(&described)) {
      return *found;
    }
  }
  std::abort();
}

const host::HostWorld& world() {
  static const host::HostWorld instance = [] {
    host::HostWorld made;
    made.containersRoot = fs::path(TOVAL_SOURCE_DIR) / "examples/scenarios/at-work";
    made.fixedNow = foundation::Date::fromISO8601("2026-12-18T09:30:00Z");
    made.locale = foundation::Locale::fromIdentifier("ar");
    made.timeZone = foundation::TimeZone::fromIdentifier("Asia/Riyadh");
    made.stringTable = ui::loadStringTable(host::stringsBundle(), "ar");
    return made;
  }();
  return instance;
}

const widgetkit::ActivityPresentations& presentations() {
  static const widgetkit::ActivityPresentations made = host::presentationsFor(
      activity(), activity().stateRecordAt(*foundation::Date::fromISO8601("2026-12-18T05:30:00Z")),
      world());
  return made;
}

const std::vector<ActivityPresentation> kAll{
    ActivityPresentation::lockScreen, ActivityPresentation::expanded,
    ActivityPresentation::compactLeading, ActivityPresentation::compactTrailing,
    ActivityPresentation::minimal};

fs::path scratch(const char* name) {
  const fs::path folder =
      fs::temp_directory_path() / ("toval-sweep-bench-" + std::to_string(::getpid()) + name);
  fs::create_directories(folder);
  return folder;
}

void BM_SweepOfAllFive(benchmark::State& state) {
  const fs::path out = scratch("-sweep");
  std::ostringstream progress;
  std::size_t frames = 0;
  for (auto _ : state) {
    const auto sweeps = host::sweep(presentations(), kAll, {}, world());
    host::writeSweep(sweeps, out, progress);
    progress.str({});
    frames = 0;
    for (const auto& swept : sweeps) frames += swept.frames.size();
  }
  state.counters["images"] = static_cast<double>(frames);
  fs::remove_all(out);
}
BENCHMARK(BM_SweepOfAllFive)->Unit(benchmark::kMillisecond);

// The sweep's own frames, each drawn at its instant and written as `activity` writes an image.
void BM_SameImagesWithActivity(benchmark::State& state) {
  const fs::path out = scratch("-activity");
  struct Frame {
    ActivityPresentation presentation;
    foundation::Date at;
  };
  std::vector<Frame> frames;
  for (const auto& swept : host::sweep(presentations(), kAll, {}, world())) {
    for (const auto& frame : swept.frames) frames.push_back({swept.presentation, frame.at});
  }
  for (auto _ : state) {
    std::size_t index = 0;
    for (const Frame& frame : frames) {
      host::HostWorld instant = world();
      instant.fixedNow = frame.at;
      const host::Surface surface =
          host::drawActivity(presentations(), frame.presentation, instant);
      host::writeFileAtomically(out / (std::to_string(index++) + ".png"),
                                host::encode(surface, host::ImageFormat::png));
    }
  }
  state.counters["images"] = static_cast<double>(frames.size());
  fs::remove_all(out);
}
BENCHMARK(BM_SameImagesWithActivity)->Unit(benchmark::kMillisecond);

}  // namespace
