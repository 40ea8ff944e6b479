// Every presentation drawn the way the `render` and `activity` commands draw it (host::drawWidget
// or host::drawActivity, then host::encode to PNG), each beside a blank surface of the same size
// written by the same encoder in the same run: what drawing adds to the write it cannot avoid.

#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "platform/host/host_world.hpp"
#include "platform/host/surface.hpp"
#include "platform/widgetkit/widget_configuration.hpp"
#include "shell/toval_widgets_bundle.hpp"
#include "workbench/diagnostics/surface_findings.hpp"

namespace {

namespace fs = std::filesystem;

using host::ActivityPresentation;

const std::vector<widgetkit::WidgetDescription>& widgets() {
  static const std::vector<widgetkit::WidgetDescription> all =
      toval::TovalWidgetsBundle{}.body().descriptions();
  return all;
}

template <class Description>
const Description& widget() {
  for (const auto& described : widgets()) {
    if (const auto* found = std::get_if<Description>(&described)) return *found;
  }
  std::abort();
}

// The command line's world for an Arabic user in Riyadh, two hours into a working day.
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

constexpr std::array kFamilies{ui::WidgetFamily::systemSmall, ui::WidgetFamily::systemMedium};
constexpr std::array kPresentations{
    ActivityPresentation::lockScreen, ActivityPresentation::expanded,
    ActivityPresentation::compactLeading, ActivityPresentation::compactTrailing,
    ActivityPresentation::minimal};

host::Surface drawFamily(ui::WidgetFamily family) {
  const host::HostWorld& w = world();
  return host::drawWidget(host::entryFor(widget<widgetkit::StaticWidgetDescription>(),
                                         host::EntryKind::timeline, family, w),
                          family, w);
}

host::Surface drawPresentation(ActivityPresentation presentation) {
  const host::HostWorld& w = world();
  const auto& activity = widget<widgetkit::ActivityWidgetDescription>();
  const std::string record = activity.stateRecordAt(w.fixedNow->addingTimeInterval(-2 * 3600));
  return host::drawActivity(host::presentationsFor(activity, record, w), presentation, w);
}

host::Surface drawCase(long index) {
  return index < static_cast<long>(kFamilies.size())
             ? drawFamily(kFamilies[static_cast<std::size_t>(index)])
             : drawPresentation(kPresentations[static_cast<std::size_t>(index) - kFamilies.size()]);
}

std::string caseName(long index) {
  return index < static_cast<long>(kFamilies.size())
             ? std::string(ui::nameOf(kFamilies[static_cast<std::size_t>(index)]))
             : std::string(host::nameOf(
                   kPresentations[static_cast<std::size_t>(index) - kFamilies.size()]));
}

void label(benchmark::State& state, const host::Surface& surface) {
  state.SetLabel(caseName(state.range(0)) + ", " +
                 std::to_string(static_cast<int>(surface.size.width * host::deviceScale)) + "x" +
                 std::to_string(static_cast<int>(surface.size.height * host::deviceScale)) + " px");
}

// The whole request after start-up: the entry or record, the views, layout, drawing, encoding.
void BM_Render(benchmark::State& state) {
  const host::Surface sample = drawCase(state.range(0));
  label(state, sample);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string png = host::encode(drawCase(state.range(0)), host::ImageFormat::png);
    bytes = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
}

// Views and layout only, to the display list: where a render's time goes outside Cairo.
void BM_DrawToDisplayList(benchmark::State& state) {
  label(state, drawCase(state.range(0)));
  for (auto _ : state) {
    const host::Surface surface = drawCase(state.range(0));
    benchmark::DoNotOptimize(surface.drawing.operations().data());
  }
}

// The findings inspect, the gallery and verify add to a drawn surface (overflow, clipping,
// truncation, wrapping, contrast), beside drawing it to its display list above.
void BM_FindingsOfADrawnSurface(benchmark::State& state) {
  const host::Surface surface = drawCase(state.range(0));
  label(state, surface);
  std::size_t found = 0;
  for (auto _ : state) {
    const std::vector<host::SurfaceFinding> findings = host::surfaceFindings(surface);
    found = findings.size();
    benchmark::DoNotOptimize(findings.data());
  }
  state.counters["findings"] = static_cast<double>(found);
}

void BM_BlankOfTheSameSize(benchmark::State& state) {
  host::Surface blank;
  blank.size = drawCase(state.range(0)).size;
  label(state, blank);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string png = host::encode(blank, host::ImageFormat::png);
    bytes = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
}

constexpr long kCases = static_cast<long>(kFamilies.size() + kPresentations.size());
BENCHMARK(BM_BlankOfTheSameSize)->DenseRange(0, kCases - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Render)->DenseRange(0, kCases - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawToDisplayList)->DenseRange(0, kCases - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindingsOfADrawnSurface)->DenseRange(0, kCases - 1)->Unit(benchmark::kMicrosecond);

}  // namespace
