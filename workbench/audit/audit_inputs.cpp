/*
 * Lays out every combination of the store axes' values as a containers root under one temporary
 * folder, and holds one state record for each elapsed time. A combination is known by a single
 * number, which positionsOf splits into a position on each axis and storeAt joins again, so roots,
 * names and exports agree on it. The constructor does the writing, the const methods read from
 * what it made, and the destructor removes the temporary folder, so a store must be exported while
 * the object lives.
 */
#include "workbench/audit/audit_inputs.hpp"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/foundation/user_defaults.hpp"
#include "platform/foundation/world_scope.hpp"
#include "platform/host/errors.hpp"
#include "workbench/audit/pseudo_locale.hpp"
#include "workbench/gate/parallel_runs.hpp"
#include "workbench/output/atomic_file.hpp"

namespace host {
namespace {

namespace fs = std::filesystem;

// These names must match the folders that exportStore, exportState and exportStrings make. An
// export into a new folder needs its name here too, or the next audit refuses the folder this one
// filled.
constexpr const char* kInputFolders[] = {"stores", "states", "strings"};

// "at work, usual time" as a part of a file name: letters and digits, a dash for the rest.
std::string slug(std::string_view name) {
  // A run of other characters becomes one dash and none stays at either end, so the example gives
  // "at-work-usual-time". Different names can give the same slug, so exportStore puts the store's
  // number before it.
  std::string out;
  for (const char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (plain) {
      out += c;
    } else if (!out.empty() && out.back() != '-') {
      out += '-';
    }
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out;
}

// `base/relative`, each folder on the way made when missing and refused when it is a link or
// not a folder: an inputs folder of ours is never written through a link.
fs::path ownFolder(const fs::path& base, const fs::path& relative) {
  fs::path at = base;
  for (const fs::path& part : relative) {
    at /= part;
    std::error_code error;
    // symlink_status describes the link itself; status would follow it and report the target, and
    // the check below would not see a link.
    const fs::file_status status = fs::symlink_status(at, error);
    if (fs::is_symlink(status)) {
      throw RequestError(at.string() +
                         " is a symbolic link; the audit writes its inputs only into "
                         "folders of its own");
    }
    if (fs::exists(status) && !fs::is_directory(status))
      throw RequestError(at.string() + " is not a folder; the audit's inputs are left unwritten");
    // create_directory also returns false, without an error, when the folder has appeared since
    // the check above, so only false with an error is a failure.
    if (!fs::exists(status) && !fs::create_directory(at, error) && error) {
      throw RequestError("cannot make " + at.string() + ": " + error.message());
    }
  }
  return at;
}

std::string readWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// Keeps a reference to `axes`, which must outlive this object: positionsOf and the exports read it
// later.
AuditInputs::AuditInputs(const AuditAxes& axes, const widgetkit::StoreInputs& store,
                         const widgetkit::ActivityWidgetDescription* activity, foundation::Date now,
                         unsigned threads)
    : axes_(axes), suite_(store.suiteName) {
  // Records stand in the order of elapsedTimes, so one index serves both. An elapsed time of 600
  // puts the check-in 600 seconds before `now`, a negative one after it.
  if (activity != nullptr && activity->stateRecordAt) {
    for (const double elapsed : axes.elapsedTimes)
      records_.push_back(activity->stateRecordAt(now.addingTimeInterval(-elapsed)));
  } else {
    // Empty records of the same number keep stateRecord valid for each index when there is no
    // activity to encode one.
    records_.assign(axes.elapsedTimes.size(), std::string());
  }
  // Axes of 3 and 4 values make 12 stores. Without axes the count stays 1, a single store with
  // nothing set; an axis without values makes it 0.
  std::size_t count = 1;
  for (const auto& axis : axes.store) count *= axis.values.size();
  if (suite_.empty() || count == 0) return;

  // mkdtemp replaces the X's in place with a unique ending and makes the folder, so it needs a
  // writable string.
  std::string folder = (fs::temp_directory_path() / "toval-audit-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) {
    throw RequestError("cannot make the audit's private stores in " +
                       fs::temp_directory_path().string());
  }
  root_ = folder;
  // Sized before the threads start: each run then assigns only its own element, and the vector
  // never moves under another run.
  stores_.resize(count);
  try {
    runInParallel(count, threads, [&](std::size_t i) {
      const fs::path root = root_ / ("store-" + std::to_string(i));
      fs::create_directories(root / suite_);
      stores_[i] = root;
      // The scope must be in place before the defaults are opened, as it names this store's root
      // as the containers root for this thread.
      const foundation::WorldScope scope(foundation::ThreadWorld{.containersRoot = root.string()});
      std::optional<foundation::UserDefaults> defaults = foundation::UserDefaults::open(suite_);
      if (!defaults) throw RequestError("cannot open the store " + suite_ + " in " + root.string());
      const std::vector<std::size_t> positions = positionsOf(i);
      for (std::size_t a = 0; a < axes.store.size(); ++a) {
        for (const auto& [key, value] : axes.store[a].values[positions[a]].entries) {
          // An entry without a value leaves its key unset, which is how an axis value stands for a
          // key the store does not hold.
          if (value) defaults->set(key, *value);
        }
      }
    });
  } catch (const std::exception& error) {
    // A constructor that throws never reaches its destructor, so the folder is removed here. The
    // removal's own error is dropped, to report the one that stopped the writing.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
    throw RequestError(std::string("cannot write the audit's stores: ") + error.what());
  }
}

AuditInputs::~AuditInputs() {
  // root_ stays empty when no store was needed. Removal takes an error code because a destructor
  // must not throw.
  if (root_.empty()) return;
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

// Reads the number as digits, one for each axis, the last axis changing fastest. With axes of 3
// and 4 values, store 7 gives 7 % 4 = 3 on the last and 7 / 4 = 1 on the first: {1, 3}.
std::vector<std::size_t> AuditInputs::positionsOf(std::size_t store) const {
  std::vector<std::size_t> positions(axes_.store.size());
  for (std::size_t a = axes_.store.size(); a-- > 0;) {
    positions[a] = store % axes_.store[a].values.size();
    store /= axes_.store[a].values.size();
  }
  return positions;
}

// The inverse of positionsOf: {1, 3} on axes of 3 and 4 values gives 1 * 4 + 3 = 7. Each position
// must be below its axis' size; {0, 4} would give 4, the number of {1, 0}.
std::size_t AuditInputs::storeAt(const std::vector<std::size_t>& positions) const {
  std::size_t store = 0;
  for (std::size_t a = 0; a < axes_.store.size(); ++a)
    store = store * axes_.store[a].values.size() + positions[a];
  return store;
}

std::string AuditInputs::storeName(std::size_t store) const {
  const std::vector<std::size_t> positions = positionsOf(store);
  std::string name;
  for (std::size_t a = 0; a < axes_.store.size(); ++a) {
    name += (name.empty() ? "" : "; ") + axes_.store[a].name + " " +
            axes_.store[a].values[positions[a]].name;
  }
  return name;
}

fs::path AuditInputs::exportStore(std::size_t store, const fs::path& folder) const {
  const std::vector<std::size_t> positions = positionsOf(store);
  std::string name = "store-" + std::to_string(store);
  for (std::size_t a = 0; a < axes_.store.size(); ++a)
    name += "-" + slug(axes_.store[a].values[positions[a]].name);
  const fs::path root = ownFolder(folder, fs::path("stores") / name);
  const fs::path preferences = ownFolder(root, fs::path(suite_) / "Library" / "Preferences");
  const fs::path file = preferences / (suite_ + ".plist");
  const fs::path written =
      stores_.at(store) / suite_ / "Library" / "Preferences" / (suite_ + ".plist");
  std::error_code error;
  // A store in which no key was set may have no file; the exported root then holds only its
  // folders.
  if (fs::is_regular_file(fs::symlink_status(written, error))) {
    writeFileAtomically(file, readWhole(written));
  } else if (fs::is_regular_file(fs::symlink_status(file, error))) {
    // An earlier audit's copy where the store is now empty: ours, so it goes.
    fs::remove(file, error);
  }
  return root;
}

fs::path AuditInputs::exportState(std::size_t elapsed, const fs::path& folder) const {
  const double seconds = axes_.elapsedTimes.at(elapsed);
  // The sign becomes a word: -90 seconds gives "state-ahead-90s.json", 90 gives "state-90s.json".
  const std::string name = "state-" + std::string(seconds < 0 ? "ahead-" : "") +
                           std::to_string(static_cast<long long>(std::abs(seconds))) + "s.json";
  const fs::path file = ownFolder(folder, "states") / name;
  writeFileAtomically(file, records_.at(elapsed) + "\n");
  return file;
}

// Returns the folder that holds ar.lproj, not the table itself.
fs::path AuditInputs::exportStrings(const std::map<std::string, std::string>& entries,
                                    const fs::path& folder) {
  const fs::path bundle = ownFolder(folder, "strings");
  // The pseudo-locale is Arabic's: the table a run in "ar" looks up.
  writeFileAtomically(ownFolder(bundle, "ar.lproj") / "Localizable.strings", stringsFile(entries));
  return bundle;
}

void prepareInputsFolder(const fs::path& folder) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(folder, error);
  if (fs::is_symlink(status)) {
    throw RequestError(folder.string() +
                       " is a symbolic link; the audit writes its inputs only "
                       "into a folder of its own");
  }
  if (fs::exists(status)) {
    if (!fs::is_directory(status)) throw RequestError(folder.string() + " is not a folder");
    // A failure to open or to step ends the loop as the end does, so the error is tested after it;
    // otherwise a listing cut short would pass as complete.
    for (fs::directory_iterator item(folder, error), end; !error && item != end;
         item.increment(error)) {
      const std::string name = item->path().filename().string();
      if (std::find(std::begin(kInputFolders), std::end(kInputFolders), name) ==
          std::end(kInputFolders)) {
        throw RequestError(folder.string() + " holds " + name +
                           ", which is not the audit's; the folder is left alone");
      }
    }
    if (error) throw RequestError("cannot read " + folder.string() + ": " + error.message());
  }
  // A bare name such as "inputs" has an empty parent, which stands for the current folder.
  const fs::path parent = folder.parent_path().empty() ? fs::path(".") : folder.parent_path();
  // An error here is not tested: without its parent, ownFolder cannot make the folder and throws.
  // Folders above the last may be links.
  fs::create_directories(parent, error);
  ownFolder(parent, folder.filename());
}

}  // namespace host
