// The audit beside the gallery, in the same run: one variant laid out with its findings (no
// pixels) against one gallery image drawn and encoded, both on one thread and timed by the
// process's CPU clock; then audits of a budget of 10,000 variants and of the whole space on three
// threads, by the wall clock, with the share of shrinking and the process's peak resident set.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <iostream>
#include <sstream>

#include "shell/toval_widgets_bundle.hpp"
#include "workbench/audit/audit.hpp"
#include "workbench/audit/audit_space.hpp"
#include "workbench/gate/suite.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(TOVAL_SOURCE_DIR) / "examples";

const std::vector<widgetkit::WidgetDescription>& widgets() {
  static const auto all = toval::TovalWidgetsBundle{}.body().descriptions();
  return all;
}

host::HostWorld world() {
  host::HostWorld made;
  made.containersRoot = kExamples / "containers";
  made.fixedNow = foundation::Date::fromISO8601("2026-12-18T09:30:00Z");
  made.locale = foundation::Locale::fromIdentifier("ar");
  made.timeZone = foundation::TimeZone::fromIdentifier("Asia/Riyadh");
  made.stringTable = ui::loadStringTable(host::stringsBundle(), "ar");
  return made;
}

double peakMebibytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024;  // kilobytes on Linux
}

// Each gallery image drawn and encoded as a PNG at 3x, one after another.
void BM_GalleryImage(benchmark::State& state) {
  const host::Suite suite = host::makeSuite(widgets(), world(), kExamples / "scenarios");
  std::size_t next = 0;
  for (auto _ : state) {
    const host::Snapshot& snapshot = suite.snapshots[next++ % suite.snapshots.size()];
    benchmark::DoNotOptimize(host::encode(host::drawSnapshot(snapshot), host::ImageFormat::png));
  }
  state.SetLabel(std::to_string(suite.snapshots.size()) + " images in turn");
}
BENCHMARK(BM_GalleryImage)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->MinTime(2);

// Each of 2,000 variants sampled evenly from the audit's space, laid out with its findings.
void BM_AuditVariant(benchmark::State& state) {
  const host::AuditSpace space(widgets(), world(), host::defaultAuditAxes(widgets()), 3);
  const std::vector<host::VariantKey> sample = host::sampleVariants(space.spaces(), 2000);
  std::size_t next = 0;
  for (auto _ : state) {
    const host::VariantKey variant = sample[next++ % sample.size()];
    benchmark::DoNotOptimize(host::auditFindings(space.draw(variant)));
  }
  state.SetLabel(std::to_string(sample.size()) + " variants in turn");
}
BENCHMARK(BM_AuditVariant)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->MinTime(2);

// A whole audit on three threads: the sample, shrinking, each fault's words, no output files.
void audit(benchmark::State& state, std::optional<std::uint64_t> budget) {
  host::AuditOptions options;
  options.axes = host::defaultAuditAxes(widgets());
  options.budget = budget;
  options.threads = 3;
  host::AuditResult result;
  std::ostringstream quiet;
  for (auto _ : state) {
    result = host::runAudit(widgets(), world(), options, quiet);
    quiet.str({});
  }
  const auto& stats = result.statistics;
  state.counters["variants"] = static_cast<double>(result.variants);
  state.counters["faults"] = static_cast<double>(result.faults.size());
  state.counters["shrink_layouts"] = static_cast<double>(stats.shrinkLayouts);
  state.counters["shrink_share"] =
      stats.shrinkSeconds / (stats.sampleSeconds + stats.shrinkSeconds);
  state.counters["peak_MiB"] = peakMebibytes();
}

void BM_AuditOf10000(benchmark::State& state) {
  audit(state, 10000);
}
BENCHMARK(BM_AuditOf10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_AuditOfTheWholeSpace(benchmark::State& state) {
  audit(state, std::nullopt);
}
BENCHMARK(BM_AuditOfTheWholeSpace)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
