/*
 * Lays out a sample of the variants, groups what is found into faults, and walks each fault down
 * to a small input that still shows it. FaultTable hands out a small id per fault while the sample
 * runs in parallel; the sample's results are then kept as sorted id lists, which the shrinking
 * step searches before it lays out a variant anew. The order of the phases is fixed: the table
 * must be complete before shrinking, and shrinking done before messages, pictures and commands are
 * made for the smallest inputs. Allowed reasons are attached before sorting because they affect
 * the order.
 */
#include "workbench/audit/audit.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/host/errors.hpp"
#include "workbench/audit/audit_json.hpp"
#include "workbench/audit/audit_report.hpp"
#include "workbench/audit/audit_space.hpp"
#include "workbench/gate/parallel_runs.hpp"
#include "workbench/output/atomic_file.hpp"

namespace host {
namespace {

namespace fs = std::filesystem;

// A lower rank is more severe, so `rank(a) < rank(b)` reads as "a is worse than b", and an
// ascending sort puts errors first.
int rank(Severity severity) {
  return severity == Severity::error ? 0 : severity == Severity::warning ? 1 : 2;
}

struct VariantHash {
  std::size_t operator()(const VariantKey& key) const {
    return std::hash<std::uint64_t>{}(key.bits());
  }
};

// Faults' ids: a run that found more would not read anyway.
using FaultId = std::uint16_t;
using FaultIds = std::vector<FaultId>;
// Ids are places in the tallies, so 65535 faults fit with ids 0 to 65534, and one more is refused
// before an id could wrap round.
constexpr std::size_t kMostFaults = 0xFFFF;
// Variants laid out at once: what they show is kept in a few bytes each only once all are done.
constexpr std::size_t kChunk = 4096;

// A fault as the sample shows it, before it is shrunk.
struct Tally {
  std::string code, presentation, element;
  Severity severity;  // the most severe of its findings
  std::uint64_t count = 0;
  // A start value in space 0xFFFF, there for the std::min in count to replace with the first
  // variant that shows the fault.
  VariantKey smallest{0xFFFF, 0};
};

// Faults by code, presentation and element, each an id.
class FaultTable {
 public:
  // The ids of the findings' faults, counted for `variant`.
  FaultIds count(VariantKey variant, const std::string& presentation,
                 const std::vector<AuditFinding>& findings) {
    FaultIds ids;
    const std::lock_guard lock(mutex_);
    for (const AuditFinding& finding : findings) {
      // The line breaks keep the three parts apart: without them "ab" with "c" and "a" with "bc"
      // would give the same key. known must build its key in the same way.
      const std::string key = finding.code + '\n' + presentation + '\n' + finding.element;
      auto [at, added] = ids_.try_emplace(key, static_cast<FaultId>(tallies_.size()));
      if (added) {
        if (tallies_.size() >= kMostFaults) {
          throw RequestError("the audit found more than " + std::to_string(kMostFaults) +
                             " faults; narrow its suite");
        }
        tallies_.push_back({finding.code, presentation, finding.element, finding.severity});
      }
      Tally& tally = tallies_[at->second];
      // auditFindings merges findings of the same code and element, so a variant adds at most one
      // here and the count is one of variants, not of findings.
      ++tally.count;
      if (rank(finding.severity) < rank(tally.severity)) tally.severity = finding.severity;
      tally.smallest = std::min(tally.smallest, variant);
      ids.push_back(at->second);
    }
    // The order is needed by the binary searches in runAudit.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
  }

  // The ids of the findings' faults that the sample knows; others are not counted.
  FaultIds known(const std::string& presentation, const std::vector<AuditFinding>& findings) {
    // Looks up without adding. The shrinking threads work on entries of tallies_ while this runs,
    // and a new entry could move the vector's storage under them; the mutex here does not cover
    // those accesses.
    FaultIds ids;
    const std::lock_guard lock(mutex_);
    for (const AuditFinding& finding : findings) {
      const auto at = ids_.find(finding.code + '\n' + presentation + '\n' + finding.element);
      if (at != ids_.end()) ids.push_back(at->second);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  // Hands out the vector without the lock, so call it once no thread is in count any more.
  std::vector<Tally>& tallies() { return tallies_; }

 private:
  std::mutex mutex_;
  std::unordered_map<std::string, FaultId> ids_;
  std::vector<Tally> tallies_;
};

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// An argument of a command line as sh reads it: quoted unless it is plainly one word.
std::string shellWord(const std::string& word) {
  // An empty word is not plain: it becomes '' so that sh still sees an argument there.
  const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-_./:=+,").find(c) != std::string_view::npos;
  });
  if (plain) return word;
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes in sh, so a quote closes the text, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Needs the exported paths in fault.smallest: stateFile is dereferenced for a presentation that is
// not a home one, so runAudit calls this after the exports. The strings path stands before the
// program's name, where sh takes it as an environment variable for that one command.
std::string commandFor(const AuditFault& fault, const AuditSpace& space) {
  const SmallestInput& input = fault.smallest;
  const AuditPresentation& presentation = space.presentationOf(fault.smallestVariant);
  std::string line;
  if (input.strings) line += "TOVAL_STRINGS=" + shellWord(input.strings->string()) + " ";
  line += "toval-widgets";
  if (input.containers) line += " --containers " + shellWord(input.containers->string());
  // The input carries the locale's name on the axis, while the command wants its identifier. The
  // result is dereferenced unchecked, so the name must come from the same axes.
  const AuditLocale& locale =
      *std::find_if(space.axes().locales.begin(), space.axes().locales.end(),
                    [&](const AuditLocale& l) { return l.name == input.locale; });
  line += " --now " + shellWord(input.now) + " --time-zone " + shellWord(input.timeZone) +
          " --locale " + shellWord(locale.locale.identifier()) + " --device " +
          shellWord(input.device) + " --os " + shellWord(input.systemVersion) + " --scheme " +
          input.scheme + " --text-size " + input.textSize;
  if (presentation.isHome()) {
    line += " inspect widget --family " + presentation.name();
  } else {
    line += " inspect activity --state " + shellWord(input.stateFile->string()) +
            " --presentation " + presentation.name();
  }
  return line;
}

std::string severityWord(Severity severity) {
  return widgetkit::nameOf(severity);
}

}  // namespace

std::string SmallestInput::words() const {
  std::string text = textSize + ", " + locale;
  for (const auto& [axis, value] : store) text += ", " + axis + " " + value.name;
  // A negative time means that the check-in lies after the instant shown; the sign is turned, so
  // -60 is worded as the name of 60 seconds with "ahead".
  if (elapsed) {
    text += *elapsed < 0 ? ", a check-in " + elapsedName(-*elapsed) + " ahead"
                         : ", " + elapsedName(*elapsed) + " since check-in";
  }
  return text + ", " + device + ", " + scheme + ", " + systemVersion;
}

bool AuditResult::failed() const {
  return std::any_of(faults.begin(), faults.end(), [](const AuditFault& fault) {
    return fault.severity == Severity::error && !fault.allowed;
  });
}

AuditResult runAudit(const std::vector<widgetkit::WidgetDescription>& widgets,
                     const HostWorld& world, const AuditOptions& options, std::ostream& err) {
  const auto started = std::chrono::steady_clock::now();
  // A budget equal to the limit passes. The check comes first, so a refused budget leaves no
  // folder prepared.
  if (options.budget && *options.budget > mostAuditVariants) {
    throw InputError("a budget of " + std::to_string(*options.budget) + " is above the " +
                     std::to_string(mostAuditVariants) + " variants an audit lays out at most");
  }
  // Where it writes is checked before anything is laid out. The inputs the commands need go
  // into the report, or beside the JSON.
  std::optional<fs::path> inputs;
  if (options.json) {
    // With an error code given, is_directory answers false for a path that does not exist instead
    // of throwing, so a new JSON file passes.
    std::error_code error;
    if (fs::is_directory(*options.json, error))
      throw RequestError("the JSON file " + options.json->string() + " is a folder");
  }
  if (options.report) {
    prepareReportFolder(*options.report, auditReport());
    inputs = *options.report / "inputs";
  } else if (options.json) {
    // For out/audit.json the folder is out/audit-inputs. When a report is asked for as well, its
    // own inputs folder is used instead.
    inputs = options.json->parent_path() / (options.json->stem().string() + "-inputs");
  }
  if (inputs) prepareInputsFolder(*inputs);
  const AuditSpace space(widgets, world, options.axes, options.threads);
  const unsigned threads = std::max(options.threads, 1u);

  AuditResult result;
  result.space = totalVariants(space.spaces());
  const std::uint64_t budget = options.budget.value_or(auditVariantsWithoutBudget);
  if (!options.budget && result.space > budget) {
    err << "toval-widgets: the axes make " << result.space << " variants; laying out " << budget
        << " of them (--budget sets how many)\n";
  }
  // Must be in ascending key order, because shows finds a variant here with lower_bound and takes
  // its position as the index into offsets.
  const std::vector<VariantKey> sample = sampleVariants(space.spaces(), budget);
  result.variants = sample.size();

  // The sample, each variant in its own world, a chunk at a time; what variant i shows is kept as
  // its faults' ids, ids[offsets[i]] up to ids[offsets[i + 1]].
  FaultTable table;
  // The leading 0 gives each variant both a start and an end. Three variants with 2, 0 and 3 ids
  // make offsets 0, 2, 2, 5: the second has the empty range from 2 to 2.
  std::vector<std::uint32_t> offsets{0};
  std::vector<FaultId> ids;
  offsets.reserve(sample.size() + 1);
  std::vector<FaultIds> chunk(std::min(kChunk, sample.size()));
  for (std::size_t start = 0; start < sample.size(); start += kChunk) {
    const std::size_t count = std::min(kChunk, sample.size() - start);
    // Each call writes its own slot of chunk, so the slots need no lock; the table takes its own.
    // Joining the slots afterwards, on one thread and by index, keeps offsets in step with the
    // sample whatever order the calls finish in.
    runInParallel(count, threads, [&](std::size_t i) {
      const VariantKey variant = sample[start + i];
      chunk[i] = table.count(variant, space.presentationOf(variant).name(),
                             auditFindings(space.draw(variant)));
    });
    for (std::size_t i = 0; i < count; ++i) {
      ids.insert(ids.end(), chunk[i].begin(), chunk[i].end());
      offsets.push_back(static_cast<std::uint32_t>(ids.size()));
    }
  }
  chunk = {};
  result.statistics.sampleLayouts = sample.size();
  result.statistics.sampleSeconds = secondsSince(started);

  // Shrinking: what a variant shows, from the sample or laid out now, looked up by its key.
  const auto shrinkStarted = std::chrono::steady_clock::now();
  std::mutex laidOutLock;
  std::unordered_map<VariantKey, FaultIds, VariantHash> laidOut;
  std::atomic<std::uint64_t> shrinkLayouts = 0;
  // Answers whether a variant shows a fault, by the cheapest way that works: the sample's ids,
  // then the variants laid out earlier while shrinking, then a new layout. The ids kept for a
  // variant cover every fault in the table, so one layout also answers later questions about other
  // faults.
  const auto shows = [&](VariantKey variant, FaultId fault) {
    if (const auto at = std::lower_bound(sample.begin(), sample.end(), variant);
        at != sample.end() && *at == variant) {
      const auto i = static_cast<std::size_t>(at - sample.begin());
      return std::binary_search(ids.begin() + offsets[i], ids.begin() + offsets[i + 1], fault);
    }
    {
      const std::lock_guard lock(laidOutLock);
      if (const auto at = laidOut.find(variant); at != laidOut.end())
        return std::binary_search(at->second.begin(), at->second.end(), fault);
    }
    // The lock is not held while laying out, so threads do not wait for each other's layouts. Two
    // of them may lay out the same variant; both count here, and emplace keeps the first result.
    ++shrinkLayouts;
    FaultIds found =
        table.known(space.presentationOf(variant).name(), auditFindings(space.draw(variant)));
    // Searched before the move below empties the list.
    const bool shown = std::binary_search(found.begin(), found.end(), fault);
    const std::lock_guard lock(laidOutLock);
    laidOut.emplace(variant, std::move(found));
    return shown;
  };
  std::vector<Tally>& tallies = table.tallies();
  runInParallel(tallies.size(), threads, [&](std::size_t f) {
    const VariantKey smallest = tallies[f].smallest;
    // The search stays within the space of the starting variant, since coordinates have a meaning
    // in their own grid alone.
    const VariantSpace& grid = space.spaces()[smallest.space()];
    std::vector<std::size_t> at = grid.coordinates(smallest.index());
    // Every move lowers one axis and raises none, so the rounds end, at the latest when every
    // axis stands at its first value; most faults take two.
    for (bool moved = true; moved;) {
      moved = false;
      for (std::size_t a = 0; a < at.size(); ++a) {
        // Values are tried from the first upwards, so the first hit is the lowest that works with
        // the other axes as they stand. From {3, 2}, if {0, 2} fails and {1, 2} shows the fault,
        // the first axis becomes 1. Should the second axis then drop to 0, another round tries {0,
        // 0}, a combination not tried before.
        for (std::size_t value = 0; value < at[a]; ++value) {
          std::vector<std::size_t> smaller = at;
          smaller[a] = value;
          if (shows({smallest.space(), grid.indexOf(smaller)}, static_cast<FaultId>(f))) {
            at = std::move(smaller);
            moved = true;
            break;
          }
        }
      }
    }
    tallies[f].smallest = {smallest.space(), grid.indexOf(at)};
  });
  result.statistics.shrinkLayouts = shrinkLayouts;
  result.statistics.shrinkSeconds = secondsSince(shrinkStarted);

  // Each fault at its smallest input: its words there, and its picture for the report.
  std::vector<Surface> pictures(tallies.size());
  result.faults.resize(tallies.size());
  runInParallel(tallies.size(), threads, [&](std::size_t f) {
    const Tally& tally = tallies[f];
    AuditFault& fault = result.faults[f];
    fault.code = tally.code;
    fault.severity = tally.severity;
    fault.presentation = tally.presentation;
    fault.element = tally.element;
    fault.count = tally.count;
    fault.smallestVariant = tally.smallest;
    fault.smallest = space.inputOf(tally.smallest);
    // The earlier steps kept ids and no surfaces, so the smallest variant is laid out once more
    // for its message, frame and picture.
    Surface surface = space.draw(tally.smallest);
    for (const AuditFinding& finding : auditFindings(surface)) {
      // Comparing the presentation is not needed: it is part of the fault's key, so a variant that
      // shows the fault has that presentation.
      if (finding.code == fault.code && finding.element == fault.element) {
        fault.message = finding.message;
        fault.frame = finding.frame;
      }
    }
    if (options.report) pictures[f] = std::move(surface);
  });

  for (AuditFault& fault : result.faults) {
    for (const AllowedFault& allowed : options.allowed) {
      if (allowed.code == fault.code && allowed.presentation == fault.presentation &&
          allowed.element == fault.element) {
        // Severity plays no part, so a warning can be allowed too.
        fault.allowed = allowed.reason;
      }
    }
  }
  // Judged by the sample alone: when the budget is smaller than the space, an allowed fault that
  // occurs just outside the sample is listed as stale too.
  for (const AllowedFault& allowed : options.allowed) {
    const bool seen = std::any_of(result.faults.begin(), result.faults.end(), [&](const auto& f) {
      return f.code == allowed.code && f.presentation == allowed.presentation &&
             f.element == allowed.element;
    });
    if (!seen) result.stale.push_back(allowed);
  }

  // Positions are sorted instead of the faults, so that the pictures can be put in the same order
  // afterwards.
  std::vector<std::size_t> order(result.faults.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const AuditFault& x = result.faults[a];
    const AuditFault& y = result.faults[b];
    // The count is negated to put larger ones first: 5 and 3 compare as -5 and -3. Ids depend on
    // which thread reached the table first, so ties end on code, presentation and element, which
    // together are unique per fault, and the order does not vary with timing.
    return std::tuple(rank(x.severity), x.allowed.has_value(), -static_cast<double>(x.count),
                      x.code, x.presentation, x.element) <
           std::tuple(rank(y.severity), y.allowed.has_value(), -static_cast<double>(y.count),
                      y.code, y.presentation, y.element);
  });
  std::vector<AuditFault> sorted;
  std::vector<Surface> sortedPictures;
  for (const std::size_t i : order) {
    sorted.push_back(std::move(result.faults[i]));
    if (options.report) sortedPictures.push_back(std::move(pictures[i]));
  }
  result.faults = std::move(sorted);

  if (inputs) {
    // Absolute, so that the commands do not depend on the folder they are run from.
    const fs::path folder = fs::absolute(*inputs);
    std::optional<fs::path> strings;
    for (AuditFault& fault : result.faults) {
      const AuditPresentation& presentation = space.presentationOf(fault.smallestVariant);
      if (presentation.isHome()) {
        fault.smallest.containers =
            space.inputs().exportStore(space.storeOf(fault.smallestVariant), folder);
      } else {
        fault.smallest.stateFile =
            space.inputs().exportState(space.instantOf(fault.smallestVariant), folder);
      }
      const bool pseudo = fault.smallest.locale == pseudoLocaleName;
      // Written at the first fault in the pseudo locale and shared by the later ones; without such
      // a fault there is no strings export.
      if (pseudo && !strings) strings = AuditInputs::exportStrings(space.pseudoEntries(), folder);
      if (pseudo) fault.smallest.strings = strings;
      fault.command = commandFor(fault, space);
    }
  }

  for (const AuditFault& fault : result.faults) {
    err << "toval-widgets: " << (fault.allowed ? "allowed " : "") << severityWord(fault.severity)
        << " " << fault.code << " " << fault.presentation << " " << fault.element << ": at "
        << fault.smallest.words() << " (" << fault.count << " of " << result.variants
        << " variants)\n";
  }
  for (const AllowedFault& stale : result.stale) {
    err << "toval-widgets: allowed but not found: " << stale.code << " " << stale.presentation
        << " " << stale.element << " (it can leave the allow list)\n";
  }
  std::size_t errors = 0, allowedCount = 0;
  for (const AuditFault& fault : result.faults) {
    // An allowed error counts as allowed and not as an error, and a warning that is not allowed is
    // in neither number. So errors is above 0 exactly when failed() is true.
    if (fault.allowed) {
      ++allowedCount;
    } else if (fault.severity == Severity::error) {
      ++errors;
    }
  }
  err << "toval-widgets: " << result.variants << " of " << result.space << " variants laid out, "
      << result.faults.size() << (result.faults.size() == 1 ? " fault" : " faults") << " ("
      << errors << " not allowed of severity error, " << allowedCount << " allowed)";
  if (options.report) err << "; report: " << (*options.report / "index.html").string();
  err << "\n";

  // Comes after the sorting and the exports, as the result must hold its final order and commands
  // by now; sortedPictures[i] belongs to result.faults[i].
  if (options.report) writeAuditReport(*options.report, result, sortedPictures, err);
  if (options.json) writeFileAtomically(*options.json, auditJson(result));
  return result;
}

}  // namespace host
