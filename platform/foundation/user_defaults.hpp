#pragma once

// The shared defaults of an app group. A suite's store is the property list
// <containers root>/<suite>/Library/Preferences/<suite>.plist, read once when the suite is opened;
// nothing is cached between opens. A store that is missing, unreadable, empty, not a property
// list, not a regular file (a symbolic link or a folder in its place) or larger than
// maxStoreSize reads as empty. Writes rewrite the whole store in binary form, atomically.
// Reads of one object (and of its copies) may run on many threads at once; a write may not run
// beside other calls on the same object.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/property_list_reader.hpp"
#include "platform/foundation/property_list_value.hpp"

namespace foundation {

class UserDefaults {
 public:
  static constexpr std::size_t maxStoreSize = std::size_t{64} << 20;

  // Process-wide, under a thread's world scope (world_scope.hpp), which comes first; set by the
  // host for a run, before threads start (safe from any thread anyway).
  // An empty path restores the default: $XDG_DATA_HOME/toval-widgets/containers, else
  // ~/.local/share/toval-widgets/containers.
  static void setContainersRoot(std::filesystem::path root);
  static std::filesystem::path containersRoot();
  // $XDG_DATA_HOME/toval-widgets/containers when that is absolute, else under the home folder
  // ($HOME when absolute, else the password database's); empty when there is none, and no suite
  // opens then.
  static std::filesystem::path defaultContainersRoot();

  // A name that can only mean one folder directly under the containers root: not empty, not "."
  // or "..", no '/' or NUL, and short enough for "<name>.plist" and its temporary to be file
  // names (242 bytes at most).
  static bool isValidSuiteName(std::string_view suiteName);

  // What open found on its way, for tools that explain why a store reads as it does.
  struct OpenReport {
    enum class Container { invalidName, missing, unreadable, opened };
    // `read`: the store is a property list; every other state reads as an empty store.
    enum class Store {
      notLooked,
      read,
      missing,
      empty,
      notRegular,
      tooLarge,
      unreadable,
      notPropertyList
    };
    Container container = Container::invalidName;
    Store store = Store::notLooked;
    std::string containerPath;
    std::string storePath;
    int error = 0;  // errno, for the unreadable states
  };

  // nullopt when the name is not valid or the suite's container folder does not exist or cannot
  // be opened. A container without a store opens as an empty store. With `report`, open also
  // says which of these it found; what it returns is the same. A valid name is first handed to
  // the thread world's suiteOpening, when it has one (world_scope.hpp).
  static std::optional<UserDefaults> open(std::string_view suiteName, OpenReport* report = nullptr);

  std::optional<PropertyListValue> objectForKey(std::string_view key) const;
  // The value when it is no array or dictionary, which is not decoded: a lookup costs at most the
  // one object, however a store repeats its containers.
  std::optional<PropertyListValue> scalarForKey(std::string_view key) const;
  // Stored text unchanged; an integer or a real as its decimal text (12 -> "12", 2.5 -> "2.5",
  // 3.0 -> "3", as NSNumber's "%0.16g"); nothing for any other kind, booleans included.
  std::optional<std::string> stringForKey(std::string_view key) const;
  // Every key whose value a listing reads, sorted by key.
  PropertyListValue::Dictionary dictionaryRepresentation() const;
  // Every key, sorted, with its value when it reads, one at a time, all of them within a
  // listing's budget (see PropertyListReader::forEachEntry); returns how many entries were left
  // out for their keys.
  std::size_t forEachEntry(
      const std::function<void(const std::string&, std::optional<PropertyListValue>,
                               PropertyListReader::Listed)>& visit) const;

  // False when the store is a property list with a key or value that does not read (malformed,
  // or past a reader's bounds): reads leave such entries out, and writes refuse to replace the
  // store. A store that reads as empty has none.
  bool everyEntryReads() const;

  // Writes re-read the store first, so keys written by others since open are kept, then replace
  // it through a temporary file in the same folder (fsync, rename). Writers of one store, in any
  // process, take turns on an advisory lock of its Preferences folder (flock), so every write
  // that returns is kept; each clears the temporaries that killed writers left. They create
  // Library/Preferences when missing, but never the container, and never follow a symbolic link
  // below the containers root. They throw std::runtime_error when the store on disk is not a
  // valid property list or is not a regular file, or a folder on the way is a link (all left as
  // they are), std::system_error when the system refuses a step, and std::invalid_argument for a
  // value nested deeper than a reader takes back or a store that would be larger than
  // maxStoreSize; the store is unchanged then.
  void set(std::string_view key, PropertyListValue value);
  // False, and nothing written, when the key is not in the store.
  bool removeObject(std::string_view key);
  // Every key, in one write; false, and nothing written, when the store holds none.
  bool removeAllObjects();

  std::filesystem::path storePath() const { return storePath_; }

 private:
  UserDefaults(std::string suiteName, std::string container, std::string storePath,
               std::optional<PropertyListReader> store);

  template <class Change>
  bool rewrite(Change change);

  std::string suiteName_;
  std::string container_;
  std::string storePath_;
  std::optional<PropertyListReader> store_;  // nullopt: the store reads as empty
};

}  // namespace foundation
