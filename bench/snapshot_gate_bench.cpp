// Verifying the examples' suite (every snapshot drawn, compared with its reference's pixels and
// tree, nothing encoded when all match) beside drawing their gallery (every snapshot drawn,
// encoded and written), in the same run, both on the same threads. The references are recorded
// once, into a fresh folder under the system's temporary folder.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "shell/toval_widgets_bundle.hpp"
#include "workbench/gate/gallery.hpp"
#include "workbench/gate/snapshot_gate.hpp"
#include "workbench/gate/suite.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(TOVAL_SOURCE_DIR) / "examples";

class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "gate-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~Scratch() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

const host::Suite& suite() {
  static const auto widgets = toval::TovalWidgetsBundle{}.body().descriptions();
  static const host::Suite made = [] {
    host::HostWorld world;
    world.containersRoot = kExamples / "containers";
    world.fixedNow = foundation::Date::fromISO8601("2026-12-18T09:30:00Z");
    world.locale = foundation::Locale::fromIdentifier("ar");
    world.timeZone = foundation::TimeZone::fromIdentifier("Asia/Riyadh");
    world.stringTable = ui::loadStringTable(host::stringsBundle(), "ar");
    return host::makeSuite(widgets, world, kExamples / "scenarios");
  }();
  return made;
}

benchmark::Counter perSnapshot() {
  return benchmark::Counter(
      static_cast<double>(suite().snapshots.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_GalleryOfTheSuite(benchmark::State& state) {
  const Scratch scratch;
  std::streambuf* progress = std::cerr.rdbuf(nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(host::writeGallery(suite(), scratch.path()));
  std::cerr.rdbuf(progress);
  state.SetLabel(std::to_string(suite().snapshots.size()) + " snapshots");
  state.counters["per_snapshot"] = perSnapshot();
}
BENCHMARK(BM_GalleryOfTheSuite)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

void BM_VerifyOfTheSuite(benchmark::State& state) {
  const Scratch scratch;
  host::GateOptions options;
  options.references = scratch.path() / "references";
  options.report = scratch.path() / "report";
  std::ostringstream progress;
  options.record = host::RecordMode::all;
  options.recordAsked = true;
  host::runGate(suite(), options, progress);
  options.record = host::RecordMode::never;
  for (auto _ : state) {
    progress.str({});
    if (host::runGate(suite(), options, progress).status != 0) {
      state.SkipWithError("a snapshot did not match its reference");
      break;
    }
  }
  state.SetLabel(std::to_string(suite().snapshots.size()) + " snapshots");
  state.counters["per_snapshot"] = perSnapshot();
}
BENCHMARK(BM_VerifyOfTheSuite)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

// The same with the eight references of the run's own store swapped for the at-work scenario's:
// eight snapshots differ alike, one group, and the report writes each one's images (reference,
// actual, diff and the zoom's three crops) and its views.
void BM_VerifyWithEightDiffering(benchmark::State& state) {
  const Scratch scratch;
  host::GateOptions options;
  options.references = scratch.path() / "references";
  options.report = scratch.path() / "report";
  std::ostringstream progress;
  options.record = host::RecordMode::all;
  options.recordAsked = true;
  host::runGate(suite(), options, progress);
  std::size_t swapped = 0;
  for (const host::Snapshot& snapshot : suite().snapshots) {
    const std::string name = snapshot.name;
    if (!name.starts_with("widget-system")) continue;
    for (const char* extension : {".png", ".json"}) {
      const std::string other = "widget-at-work-" + name.substr(std::string("widget-").size());
      fs::copy_file(options.references / (other + extension),
                    options.references / (name + extension), fs::copy_options::overwrite_existing);
    }
    ++swapped;
  }
  options.record = host::RecordMode::never;
  std::size_t groups = 0;
  for (auto _ : state) {
    progress.str({});
    const host::GateRun run = host::runGate(suite(), options, progress);
    groups = run.groups.size();
  }
  state.SetLabel(std::to_string(swapped) + " of " + std::to_string(suite().snapshots.size()) +
                 " differ, in " + std::to_string(groups) + (groups == 1 ? " group" : " groups"));
  state.counters["per_snapshot"] = perSnapshot();
}
BENCHMARK(BM_VerifyWithEightDiffering)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

}  // namespace
