#include "workbench/gate/snapshot_gate.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <variant>

#include "platform/foundation/markup_text.hpp"
#include "platform/host/errors.hpp"
#include "platform/render/drawing_engine.hpp"
#include "workbench/diagnostics/presentation_json.hpp"
#include "workbench/diagnostics/surface_findings.hpp"
#include "workbench/gate/difference_groups.hpp"
#include "workbench/gate/failure_images.hpp"
#include "workbench/gate/gate_json.hpp"
#include "workbench/gate/gate_summary.hpp"
#include "workbench/gate/image_comparison.hpp"
#include "workbench/gate/junit_report.hpp"
#include "workbench/gate/parallel_runs.hpp"
#include "workbench/gate/reference_file.hpp"
#include "workbench/gate/renderer_fingerprint.hpp"
#include "workbench/gate/report_folder.hpp"
#include "workbench/gate/snapshot_drawing.hpp"
#include "workbench/gate/snapshot_report.hpp"
#include "workbench/gate/tree_difference.hpp"
#include "workbench/output/atomic_file.hpp"
#include "workbench/output/json_text.hpp"

namespace host {
namespace {

using foundation::markupEscaped;

namespace fs = std::filesystem;

constexpr std::string_view kRendererFile = "renderer.json";

// The bytes of a file in the references folder, or nothing when it is missing or not one to read.
std::optional<std::string> readWhole(const fs::path& path) {
  auto bytes = readReferenceFile(path);
  if (auto* read = std::get_if<std::string>(&bytes)) return std::move(*read);
  return std::nullopt;
}

std::string percent(double fraction) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f%%", fraction * 100);
  return text;
}

// The references folder as it is: the stems of the reference pairs it holds that no snapshot
// of the suite names (orphans), its renderer, and the files in it that are not ours.
struct ReferenceFolder {
  bool exists = false;
  bool hasRenderer = false;
  std::vector<std::string> orphans;
  std::vector<std::string> strangers;  // file names, left alone
  std::optional<RendererFingerprint> renderer;
  std::string rendererProblem;
};

// A pair the gate wrote: a PNG and, beside it, an inspect document.
bool isReferencePair(const fs::path& folder, const std::string& stem) {
  const auto png = readReferenceFile(folder / (stem + ".png"));
  const auto* pngBytes = std::get_if<std::string>(&png);
  if (pngBytes == nullptr || !pngBytes->starts_with("\x89PNG\r\n\x1a\n")) return false;
  const auto json = readReferenceFile(folder / (stem + ".json"), kLargestReferenceDocument);
  const auto* jsonBytes = std::get_if<std::string>(&json);
  return jsonBytes != nullptr && isInspectionDocument(*jsonBytes);
}

ReferenceFolder readFolder(const GateOptions& options, const std::set<std::string>& names) {
  const fs::path& folder = options.references;
  std::error_code error;
  const fs::file_status status = fs::status(folder, error);
  if (!fs::exists(status)) {
    if (!options.recordAsked) {
      throw RequestError("--references: " + folder.string() +
                         " does not exist (record references into it with `record --references " +
                         folder.string() + "`)");
    }
    return {};
  }
  if (!fs::is_directory(status)) {
    throw RequestError("--references: " + folder.string() + " is not a folder");
  }
  ReferenceFolder found;
  found.exists = true;
  std::set<std::string> candidates;  // stems no snapshot names
  std::vector<fs::path> files;
  for (fs::directory_iterator item(folder, error), end; !error && item != end;
       item.increment(error)) {
    const fs::path& path = item->path();
    if (path.filename() == kRendererFile) {
      found.hasRenderer = true;
      continue;
    }
    const std::string extension = path.extension().string();
    const std::string stem = path.stem().string();
    if ((extension == ".png" || extension == ".json") && names.contains(stem)) continue;
    files.push_back(path);
    if (extension == ".png" || extension == ".json") candidates.insert(stem);
  }
  if (error) {
    throw RequestError("--references: cannot read " + folder.string() + ": " + error.message());
  }
  std::set<std::string> pairs;
  for (const std::string& stem : candidates) {
    if (isReferencePair(folder, stem)) pairs.insert(stem);
  }
  found.orphans.assign(pairs.begin(), pairs.end());
  for (const fs::path& path : files) {
    const std::string extension = path.extension().string();
    const bool paired =
        (extension == ".png" || extension == ".json") && pairs.contains(path.stem().string());
    if (!paired) found.strangers.push_back(path.filename().string());
  }
  std::sort(found.strangers.begin(), found.strangers.end());
  if (found.hasRenderer) {
    const auto bytes = readReferenceFile(folder / kRendererFile);
    try {
      if (const auto* problem = std::get_if<ReferenceFileProblem>(&bytes)) {
        throw std::invalid_argument(problem->why);
      }
      found.renderer = fingerprintFromJson(std::get<std::string>(bytes));
    } catch (const std::invalid_argument& problem) {
      found.rendererProblem = (folder / kRendererFile).string() + " " + problem.what();
    }
  }
  return found;
}

// Only a recording of the whole suite removes the references no snapshot names.
bool removesOrphans(const GateOptions& options) {
  return options.record == RecordMode::all && !options.only;
}

bool shouldRecord(const GateOptions& options, const std::string& name,
                  SnapshotResult::Outcome outcome) {
  if (options.only && !options.only->contains(name)) return false;
  switch (options.record) {
    case RecordMode::never:
      return false;
    case RecordMode::missing:
      return outcome == SnapshotResult::Outcome::missing;
    case RecordMode::failed:
      return outcome != SnapshotResult::Outcome::passed;
    case RecordMode::all:
      return true;
  }
  return false;
}

class Gate {
 public:
  Gate(const Suite& suite, const GateOptions& options, std::ostream& progress)
      : suite_(suite), options_(options), progress_(progress) {}

  GateRun run() {
    std::set<std::string> names;
    for (const Snapshot& snapshot : suite_.snapshots) names.insert(snapshot.name);
    const ReferenceFolder folder = readFolder(options_, names);
    // A folder that does not say the gate made it is someone else's: recording into a project
    // folder must not take its files for references.
    if (options_.record != RecordMode::never && folder.exists && !folder.hasRenderer &&
        !fs::is_empty(options_.references)) {
      throw RequestError("--references: " + options_.references.string() + " has no " +
                         std::string(kRendererFile) +
                         " and is not empty, so it is not a references folder; nothing is "
                         "recorded into it (name a new or empty folder)");
    }
    const RendererFingerprint& current = rendererFingerprint();
    current_ = &current;
    if (folder.renderer) {
      run_.rendererDifferences = fingerprintDifferences(*folder.renderer, current);
    } else if (!folder.rendererProblem.empty()) {
      run_.rendererDifferences.push_back(folder.rendererProblem);
      rendererUnreadable_ = true;
    } else if (folder.exists && !fs::is_empty(options_.references)) {
      run_.rendererDifferences.push_back("the references folder does not say what drew it (" +
                                         std::string(kRendererFile) + " is missing)");
    }
    // The images of an earlier report are dropped, so the folder shows this run alone.
    prepareReportFolder(options_.report);
    for (const std::string& stranger : folder.strangers) {
      progress_ << (options_.references / stranger).string() << ": not a reference, left alone\n";
    }

    const std::size_t count = suite_.snapshots.size();
    run_.results.resize(count);
    const unsigned threads = drawingThreads();
    std::vector<Pixels> pixels(threads);
    runInParallel(count, threads,
                  [&](std::size_t i, unsigned worker) { check(i, pixels[worker]); });

    const std::vector<std::string>& orphans = folder.orphans;
    finishRecording(orphans);
    for (const std::string& orphan : orphans) {
      SnapshotResult result;
      result.name = orphan;
      result.kind = orphan.starts_with("activity-") ? "activity" : "home";
      result.outcome = SnapshotResult::Outcome::orphan;
      result.recorded = removesOrphans(options_);
      result.differences.push_back(result.recorded
                                       ? "its reference was removed: no snapshot has this name"
                                       : "a reference with no snapshot (a scenario renamed or "
                                         "removed?); re-record with --record all to remove it");
      run_.results.push_back(std::move(result));
    }

    for (SnapshotResult& result : run_.results) {
      // A missing reference recorded without being asked for fails too: a first run is no pass.
      result.failing = result.outcome != SnapshotResult::Outcome::passed &&
                       !(result.recorded && (result.outcome != SnapshotResult::Outcome::missing ||
                                             options_.recordAsked));
    }
    run_.recordAsked = options_.recordAsked;
    run_.groups = groupDifferences(run_.results);
    for (std::size_t g = 0; g < run_.groups.size(); ++g) {
      for (const std::size_t member : run_.groups[g].members) run_.results[member].group = g;
    }
    writeReport(run_, options_.report);
    if (options_.junit) writeJUnit(run_, *options_.junit);
    if (options_.json) writeFileAtomically(*options_.json, gateJson(run_));
    run_.status = summarise();
    return std::move(run_);
  }

 private:
  // A thread's drawing and the reference it is compared with, kept from one snapshot to the next
  // so that a run touches no new memory for them: fresh images cost each snapshot some 470 page
  // faults and a clear (verify on one CPU spent 0.40-0.45 s of its 1.6 in the kernel, now 0.05).
  struct Pixels {
    render::Image actual;
    render::Image reference;
  };

  void check(std::size_t i, Pixels& pixels) {
    const Snapshot& snapshot = suite_.snapshots[i];
    SnapshotResult& result = run_.results[i];
    result.name = snapshot.name;
    result.kind = std::string(nameOf(snapshot.kind));
    render::Painter& engine = render::drawingEngine().painter();

    // A snapshot that cannot be drawn (a state record that does not decode, say) fails alone.
    const auto undrawable = [&](const char* why) {
      result = {};
      result.name = snapshot.name;
      result.kind = std::string(nameOf(snapshot.kind));
      result.outcome = SnapshotResult::Outcome::undrawable;
      result.differences.push_back(std::string("cannot be drawn: ") + why);
      said(snapshot.name, "CANNOT BE DRAWN");
    };
    Surface surface;
    std::optional<SnapshotDrawing> drawing;
    try {
      surface = drawSnapshot(snapshot);
      drawing.emplace(surface, pixels.actual);
    } catch (const std::exception& error) {
      return undrawable(error.what());
    }
    const nlohmann::ordered_json document = inspectionDocument(surface);
    const std::string tree = printedJson(document);
    result.findings = surfaceFindings(surface);

    const fs::path png = options_.references / (snapshot.name + ".png");
    const fs::path json = options_.references / (snapshot.name + ".json");
    std::error_code error;
    const bool hasPng = fs::exists(fs::symlink_status(png, error));
    const bool hasJson = fs::exists(fs::symlink_status(json, error));
    const render::Image* reference = nullptr;  // once decoded
    try {
      // Half a pair is no reference either: it is what a record stopped between the two files
      // leaves, and the next record completes it.
      if (!hasPng || !hasJson) {
        result.outcome = SnapshotResult::Outcome::missing;
        result.differences.push_back(
            hasPng || hasJson ? "no reference (" + (hasPng ? json : png).string() + " is missing)"
                              : "no reference");
      } else {
        try {
          compare(result, png, json, *drawing, document, tree, pixels.reference, reference);
        } catch (const DrawingFailed&) {
          throw;
        } catch (const std::exception& problem) {
          // Whatever else a reference does to its reading fails its snapshot alone.
          reference = nullptr;
          result.outcome = SnapshotResult::Outcome::unreadable;
          result.differences.push_back(png.string() + " cannot be compared: " + problem.what());
        }
      }
      const render::Image& actual = drawing->pixels();
      result.imageWidth = actual.width;
      result.imageHeight = actual.height;
      if (result.outcome != SnapshotResult::Outcome::passed) {
        writeFailureImages(result, reference, actual, options_.report,
                           options_.perceptualPrecision);
      }
      if (shouldRecord(options_, snapshot.name, result.outcome)) {
        record(result, engine.encodeImage(actual), tree);
      }
    } catch (const DrawingFailed& failed) {
      return undrawable(failed.what());
    }

    said(snapshot.name, outcomeWord(result.outcome));
  }

  // One line of progress, written whole: the standard error writes each piece of a line on its
  // own, and drawing threads waited for one another's pieces.
  void said(const std::string& name, const char* outcome) {
    const std::lock_guard lock(progressMutex_);
    const std::string line = "[" + std::to_string(++done_) + "/" +
                             std::to_string(suite_.snapshots.size()) + "] " + name + ": " +
                             outcome + "\n";
    progress_ << line;
  }

  // Decodes the reference into `decoded` and points `reference` at it once it is whole.
  void compare(SnapshotResult& result, const fs::path& png, const fs::path& json,
               SnapshotDrawing& drawing, const nlohmann::ordered_json& tree,
               const std::string& treeText, render::Image& decoded,
               const render::Image*& reference) {
    const auto unreadable = [&](const std::string& why) {
      result.outcome = SnapshotResult::Outcome::unreadable;
      result.differences.push_back(why);
    };
    const auto pngRead = readReferenceFile(png);
    if (const auto* problem = std::get_if<ReferenceFileProblem>(&pngRead)) {
      return unreadable(png.string() + " " + problem->why);
    }
    const std::string& pngBytes = std::get<std::string>(pngRead);
    // A reference of another size is a difference told by its header. It is decoded, for the
    // report to show, only when no side is more than twice the drawing's, so that its pixels and
    // the diff's take at most four times the drawing's: a 196-byte PNG declaring 30000×30000 took
    // 3.6 GB, a 249 KB one of 8000×8000 534 MB.
    const std::optional<DeclaredSize> declared = declaredPngSize(pngBytes);
    if (!declared) {
      return unreadable(png.string() + " is not a readable PNG (it has no PNG header)");
    }
    const bool sameSize = declared->width == static_cast<std::uint32_t>(drawing.width()) &&
                          declared->height == static_cast<std::uint32_t>(drawing.height());
    const int mostWidth = 2 * drawing.width(), mostHeight = 2 * drawing.height();
    if (declared->width <= static_cast<std::uint32_t>(mostWidth) &&
        declared->height <= static_cast<std::uint32_t>(mostHeight)) {
      try {
        render::drawingEngine().painter().decodePng(pngBytes, mostWidth, mostHeight, decoded);
        reference = &decoded;
      } catch (const std::invalid_argument& problem) {
        return unreadable(png.string() + " is " + problem.what());
      }
    }
    const auto treeRead = readReferenceFile(json, kLargestReferenceDocument);
    if (const auto* problem = std::get_if<ReferenceFileProblem>(&treeRead)) {
      return unreadable(json.string() + " " + problem->why);
    }
    std::vector<TreeEdit> edits;
    try {
      // A document recorded from the same tree is the same bytes: reading it back as JSON was
      // about a twentieth of verify's CPU (perf).
      const std::string& recorded = std::get<std::string>(treeRead);
      if (recorded != treeText) edits = treeEdits(recorded, tree);
    } catch (const std::invalid_argument& problem) {
      return unreadable(json.string() + " is " + problem.what());
    }
    const std::vector<std::string> treeLines = differenceWords(edits);

    const auto failed = [&](std::optional<std::string> pixelLine) {
      result.outcome = SnapshotResult::Outcome::failed;
      result.edits = std::move(edits);
      result.differences.insert(result.differences.end(), run_.rendererDifferences.begin(),
                                run_.rendererDifferences.end());
      if (pixelLine) result.differences.push_back(std::move(*pixelLine));
      result.differences.insert(result.differences.end(), treeLines.begin(), treeLines.end());
    };
    if (!sameSize) {
      return failed("image size " + std::to_string(declared->width) + "×" +
                    std::to_string(declared->height) + " → " + std::to_string(drawing.width()) +
                    "×" + std::to_string(drawing.height()) + " px");
    }
    // Most snapshots are their references to the byte; only the others are compared pixel by pixel.
    const PixelComparison pixels =
        drawing.same(*reference)
            ? PixelComparison{.sameSize = true, .pixels = reference->rgba.size() / 4}
            : comparePixels(*reference, drawing.pixels(), options_.perceptualPrecision);
    const bool pixelsMatch = pixels.matches(options_.precision);
    if (pixelsMatch && treeLines.empty()) {
      if (pixels.differing > 0) {
        result.differences.push_back(std::to_string(pixels.differing) +
                                     " pixels differ, within the precision asked for");
      }
      return;
    }
    if (pixelsMatch) return failed(std::nullopt);
    char delta[32];
    std::snprintf(delta, sizeof delta, "%.1f", pixels.largestDifference);
    failed(std::to_string(pixels.differing) + " of " + std::to_string(pixels.pixels) +
           " pixels differ (" +
           percent(static_cast<double>(pixels.differing) / static_cast<double>(pixels.pixels)) +
           ", largest ΔE00 " + delta + ")");
  }

  static const char* outcomeWord(SnapshotResult::Outcome outcome) {
    switch (outcome) {
      case SnapshotResult::Outcome::passed:
        return "ok";
      case SnapshotResult::Outcome::failed:
        return "DIFFERS";
      case SnapshotResult::Outcome::missing:
        return "no reference";
      case SnapshotResult::Outcome::unreadable:
        return "UNREADABLE REFERENCE";
      case SnapshotResult::Outcome::undrawable:
        return "CANNOT BE DRAWN";
      case SnapshotResult::Outcome::orphan:
        return "orphan";
    }
    return "";
  }

  // Each reference is written as soon as its snapshot is compared, so that a run holds no more
  // than each thread's drawing (a suite of 2,000,008 snapshots once held every PNG to the end:
  // about 90 GB). Each file is replaced whole, the inspect document first; a reference is
  // rewritten only when its bytes change.
  void record(SnapshotResult& result, const std::string& png, const std::string& tree) {
    {
      const std::lock_guard lock(recordingMutex_);
      if (!recording_) {
        fs::create_directories(options_.references);
        // A folder recorded into says at once that it is ours, so that a run stopped early can
        // record into it again; its renderer is brought up to date at the end.
        if (!fs::exists(fs::symlink_status(options_.references / kRendererFile))) {
          writeFileAtomically(options_.references / kRendererFile, fingerprintJson(*current_));
        }
        recording_ = true;
      }
    }
    const fs::path base = options_.references / result.name;
    const auto write = [](const fs::path& path, const std::string& bytes) {
      const auto existing = readWhole(path);
      if (!existing || *existing != bytes) writeFileAtomically(path, bytes);
    };
    try {
      write(fs::path(base).concat(".json"), tree);
      write(fs::path(base).concat(".png"), png);
    } catch (const std::runtime_error& problem) {
      result.differences.push_back(std::string("its reference cannot be recorded: ") +
                                   problem.what());
      return;
    }
    result.recorded = result.outcome != SnapshotResult::Outcome::passed;
  }

  // What recording leaves to the end: the counts, the orphans' removal and the renderer.
  void finishRecording(const std::vector<std::string>& orphans) {
    for (const SnapshotResult& result : run_.results) {
      if (!result.recorded) continue;
      if (result.outcome == SnapshotResult::Outcome::missing) {
        ++run_.recordedNew;
      } else {
        ++run_.rerecorded;
      }
    }
    if (removesOrphans(options_)) {
      for (const std::string& orphan : orphans) {
        std::error_code error;
        fs::remove(options_.references / (orphan + ".png"), error);
        fs::remove(options_.references / (orphan + ".json"), error);
        ++run_.removed;
      }
    }
    // An unreadable renderer is re-recorded as an unreadable reference is.
    if (recording_ || options_.record == RecordMode::all ||
        (options_.record == RecordMode::failed && rendererUnreadable_)) {
      fs::create_directories(options_.references);
      const std::string json = fingerprintJson(*current_);
      const auto existing = readWhole(options_.references / kRendererFile);
      if (!existing || *existing != json) {
        writeFileAtomically(options_.references / kRendererFile, json);
      }
    }
  }

  // The log's verdict: the renderer, each failing group and orphan in a line, and the counts as
  // the report says them.
  int summarise() {
    if (!run_.rendererDifferences.empty()) {
      progress_ << "the references were drawn with another renderer:\n";
      for (const std::string& line : run_.rendererDifferences) progress_ << "  " << line << "\n";
    }
    for (const DifferenceGroup& group : run_.groups) {
      if (group.failing) progress_ << groupLine(run_, group) << "\n";
    }
    bool failing = false;
    for (const SnapshotResult& result : run_.results) {
      failing = failing || result.failing;
      if (result.outcome == SnapshotResult::Outcome::orphan) {
        progress_ << orphanLine(result) << "\n";
      }
    }
    progress_ << summarySentence(run_) << "; report: " << (options_.report / "index.html").string()
              << "\n";
    return failing ? 1 : 0;
  }

  const Suite& suite_;
  const GateOptions& options_;
  std::ostream& progress_;
  GateRun run_;
  const RendererFingerprint* current_ = nullptr;
  std::mutex recordingMutex_;
  bool recording_ = false;  // the folder is made and says it is ours
  bool rendererUnreadable_ = false;
  std::mutex progressMutex_;
  std::size_t done_ = 0;
};

}  // namespace

std::optional<RecordMode> recordModeNamed(std::string_view name) {
  for (const RecordMode mode :
       {RecordMode::never, RecordMode::missing, RecordMode::failed, RecordMode::all}) {
    if (nameOf(mode) == name) return mode;
  }
  return std::nullopt;
}

std::string_view nameOf(RecordMode mode) {
  switch (mode) {
    case RecordMode::never:
      return "never";
    case RecordMode::missing:
      return "missing";
    case RecordMode::failed:
      return "failed";
    case RecordMode::all:
      return "all";
  }
  return "";
}

RecordMode defaultRecordMode() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && *ci != '\0' ? RecordMode::never : RecordMode::missing;
}

GateRun runGate(const Suite& suite, const GateOptions& options, std::ostream& progress) {
  return Gate(suite, options, progress).run();
}

}  // namespace host
