// A timeline request as the host makes it: through the bundle's erased StaticWidgetDescription,
// for a scenario store of the examples, then printed as the `timeline` command prints it. Beside
// it, in the same run, a bare open-read-close of the same store file: the read a request cannot
// avoid.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "bench/bare_read.hpp"
#include "platform/foundation/clock.hpp"
#include "platform/foundation/user_defaults.hpp"
#include "platform/widgetkit/widget_configuration.hpp"
#include "shell/toval_widgets_bundle.hpp"
#include "workbench/output/json_output.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kScenario = fs::path(TOVAL_SOURCE_DIR) / "examples/scenarios/at-work";
constexpr foundation::Size kSmall{158, 158};

const widgetkit::StaticWidgetDescription& homeWidget() {
  static const std::vector<widgetkit::WidgetDescription> widgets =
      toval::TovalWidgetsBundle{}.body().descriptions();
  for (const auto& widget : widgets) {
    if (const auto* found = std::get_if<widgetkit::StaticWidgetDescription>(&widget)) return *found;
  }
  std::abort();
}

// The host's world for the run: the scenario's containers root and a fixed clock.
void installWorld() {
  foundation::UserDefaults::setContainersRoot(kScenario);
  foundation::Clock::fix(*foundation::Date::fromISO8601("2026-12-18T09:30:00Z"));
}

void BM_BareStoreRead(benchmark::State& state) {
  const std::string path =
      (kScenario / "group.toval/Library/Preferences/group.toval.plist").string();
  state.SetLabel(std::to_string(fs::file_size(path)) + " bytes");
  for (auto _ : state) {
    bareFileRead(path);
  }
}
BENCHMARK(BM_BareStoreRead);

void BM_TimelineRequest(benchmark::State& state) {
  installWorld();
  const widgetkit::StaticWidgetDescription& widget = homeWidget();
  const widgetkit::TimelineProviderContext context{
      .family = widgetkit::WidgetFamily::systemSmall, .isPreview = false, .displaySize = kSmall};
  for (auto _ : state) {
    widgetkit::ErasedTimeline timeline = widget.timeline(context);
    if (timeline.entries.empty()) state.SkipWithError("the timeline has no entry");
    benchmark::DoNotOptimize(timeline.entries.data());
  }
}
BENCHMARK(BM_TimelineRequest);

// What the `timeline` command does after its start-up: the request and its JSON.
void BM_TimelineRequestAsJson(benchmark::State& state) {
  installWorld();
  const widgetkit::StaticWidgetDescription& widget = homeWidget();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string json = host::timelineJson(widget.timeline({}));
    bytes = json.size();
    benchmark::DoNotOptimize(json.data());
  }
  state.counters["json_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_TimelineRequestAsJson);

}  // namespace
