#include "platform/foundation/user_defaults.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <mutex>
#include <random>
#include <shared_mutex>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/foundation/ascii.hpp"
#include "platform/foundation/property_list_writer.hpp"
#include "platform/foundation/world_scope.hpp"

namespace foundation {

namespace {

struct ContainersRoot {
  std::shared_mutex mutex;
  std::string path;  // empty: the default
};

ContainersRoot& containersRootState() {
  static ContainersRoot state;
  return state;
}

// Kept as text: opening a store only joins strings, where paths would be split and rebuilt.
std::string rootText() {
  if (const ThreadWorld* world = WorldScope::current(); world && world->containersRoot) {
    return *world->containersRoot;
  }
  auto& state = containersRootState();
  {
    std::shared_lock lock(state.mutex);
    if (!state.path.empty()) return state.path;
  }
  return UserDefaults::defaultContainersRoot().native();
}

// Closes on every path out.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    reset(std::exchange(other.fd_, -1));
    return *this;
  }
  ~FileDescriptor() { reset(); }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // close(2)'s own result, which for a written file can be the first sign of a failed write.
  int close() { return ::close(std::exchange(fd_, -1)); }

 private:
  int fd_;
};

FileDescriptor openContainer(const std::string& container) {
  return FileDescriptor(::open(container.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

std::string storeRelativePath(std::string_view suiteName) {
  std::string path = "Library/Preferences/";
  path += suiteName;
  path += ".plist";
  return path;
}

struct StoreFile {
  enum class Status { read, missing, notRegular, tooLarge, unreadable };
  Status status;
  std::string bytes;
  int error = 0;  // errno, when unreadable
};

// One open, one read, one close; a symbolic link in the store's place is not followed and a FIFO
// does not block.
StoreFile readStoreFile(int folder, const std::string& path) {
  FileDescriptor file(
      ::openat(folder, path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file) {
    if (errno == ENOENT) return {StoreFile::Status::missing, {}};
    if (errno == ELOOP) return {StoreFile::Status::notRegular, {}};
    return {StoreFile::Status::unreadable, {}, errno};
  }
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return {StoreFile::Status::unreadable, {}, errno};
  if (!S_ISREG(status.st_mode)) return {StoreFile::Status::notRegular, {}};
  if (static_cast<std::uintmax_t>(status.st_size) > UserDefaults::maxStoreSize) {
    return {StoreFile::Status::tooLarge, {}};
  }
  std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t count = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return {StoreFile::Status::unreadable, {}, errno};
    if (count == 0) break;  // shrunk since fstat
    filled += static_cast<std::size_t>(count);
  }
  bytes.resize(filled);
  return {StoreFile::Status::read, std::move(bytes)};
}

[[noreturn]] void throwSystemError(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}

// A folder below the containers root, opened relative to its parent and never through a symbolic
// link: a link in place of Library or Preferences would otherwise take the store outside the root.
// Invalid when it does not exist.
FileDescriptor openFolder(int parent, const char* name, const std::string& shown) {
  FileDescriptor folder(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder && errno != ENOENT) {
    if (errno == ELOOP || errno == ENOTDIR) {
      throw std::runtime_error(shown + " is not a folder; not writing through it");
    }
    throwSystemError(errno, "opening " + shown);
  }
  return folder;
}

FileDescriptor makeFolder(int parent, const char* name, const std::string& shown) {
  if (::mkdirat(parent, name, 0755) != 0 && errno != EEXIST) {
    throwSystemError(errno, "creating " + shown);
  }
  FileDescriptor folder = openFolder(parent, name, shown);
  if (!folder) throwSystemError(ENOENT, "opening " + shown);
  return folder;
}

void writeAll(int fd, const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) throw std::system_error(errno, std::generic_category());
    written += static_cast<std::size_t>(count);
  }
}

// Temporaries are "<store>.XXXXXX", as mkstemp names them.
constexpr std::size_t kTemporarySuffix = 7;

bool isTemporaryOf(std::string_view name, std::string_view store) {
  if (name.size() != store.size() + kTemporarySuffix || !name.starts_with(store) ||
      name[store.size()] != '.') {
    return false;
  }
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(store.size()) + 1, name.end(),
                     [](char c) { return ascii::isAlphanumeric(c); });
}

// Temporaries of this store that a writer killed mid-write left behind. Only a writer holding the
// folder's lock makes temporaries, so under the lock every one is stale.
void removeStaleTemporaries(int folder, std::string_view store) {
  const int listed = ::dup(folder);
  if (listed < 0) return;
  DIR* entries = ::fdopendir(listed);
  if (entries == nullptr) {
    ::close(listed);
    return;
  }
  ::rewinddir(entries);
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(entries)) {
    if (isTemporaryOf(entry->d_name, store)) stale.emplace_back(entry->d_name);
  }
  ::closedir(entries);
  for (const std::string& name : stale) ::unlinkat(folder, name.c_str(), 0);
}

FileDescriptor createTemporary(int folder, std::string& name, std::string_view store) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    name.assign(store);
    name += '.';
    for (std::size_t i = 1; i < kTemporarySuffix; ++i) name += kAlphabet[random() % 62];
    FileDescriptor file(
        ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file || errno != EEXIST) return file;
  }
  errno = EEXIST;
  return FileDescriptor();
}

// Writes to a temporary file in `folder`, then renames it over `store` there: readers see the old
// store or the new one, never a part.
void replaceAtomically(int folder, const std::string& store, const std::string& bytes,
                       const std::string& shown) {
  std::string temporary;
  FileDescriptor file = createTemporary(folder, temporary, store);
  if (!file) throwSystemError(errno, "creating a temporary file beside " + shown);
  try {
    writeAll(file.get(), bytes);
    if (::fsync(file.get()) != 0 || file.close() != 0) {
      throw std::system_error(errno, std::generic_category());
    }
    if (::renameat(folder, temporary.c_str(), folder, store.c_str()) != 0) {
      throw std::system_error(errno, std::generic_category());
    }
  } catch (const std::system_error& error) {
    file.reset();
    ::unlinkat(folder, temporary.c_str(), 0);
    throwSystemError(error.code().value(), "writing " + shown);
  }
  // The rename itself lasts once the folder is on disk too.
  ::fsync(folder);
}

// Holds the folder's advisory lock: writers of one store take turns, so none loses another's keys.
class FolderLock {
 public:
  explicit FolderLock(int folder, const std::string& shown) : folder_(folder) {
    while (::flock(folder_, LOCK_EX) != 0) {
      if (errno != EINTR) throwSystemError(errno, "locking " + shown);
    }
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock() { ::flock(folder_, LOCK_UN); }

 private:
  int folder_;
};

}  // namespace

std::filesystem::path UserDefaults::defaultContainersRoot() {
  const std::filesystem::path tail = "toval-widgets/containers";
  // The XDG base-directory rules ignore a relative XDG_DATA_HOME.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') {
    return std::filesystem::path(data) / tail;
  }
  // A relative home would put the store under whichever folder a run starts in.
  std::filesystem::path home;
  if (const char* variable = std::getenv("HOME"); variable && variable[0] == '/') {
    home = variable;
  } else {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir[0] == '/') {
      home = found->pw_dir;
    }
  }
  if (home.empty()) return {};
  return home / ".local/share" / tail;
}

void UserDefaults::setContainersRoot(std::filesystem::path root) {
  std::string text = root.native();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  auto& state = containersRootState();
  std::unique_lock lock(state.mutex);
  state.path = std::move(text);
}

std::filesystem::path UserDefaults::containersRoot() {
  return rootText();
}

bool UserDefaults::isValidSuiteName(std::string_view suiteName) {
  // NAME_MAX is 255 on Linux file systems; the store's temporary adds ".plist" and its suffix
  // (a name of 243 bytes opened, then failed every write with "File name too long").
  constexpr std::size_t kLongest = 255 - 6 - kTemporarySuffix;
  return !suiteName.empty() && suiteName.size() <= kLongest && suiteName != "." &&
         suiteName != ".." && suiteName.find('/') == std::string_view::npos &&
         suiteName.find('\0') == std::string_view::npos;
}

UserDefaults::UserDefaults(std::string suiteName, std::string container, std::string storePath,
                           std::optional<PropertyListReader> store)
    : suiteName_(std::move(suiteName)),
      container_(std::move(container)),
      storePath_(std::move(storePath)),
      store_(std::move(store)) {}

std::optional<UserDefaults> UserDefaults::open(std::string_view suiteName, OpenReport* report) {
  OpenReport ignored;
  OpenReport& found = report != nullptr ? *report : ignored;
  found = OpenReport{};
  if (!isValidSuiteName(suiteName)) return std::nullopt;
  if (const ThreadWorld* world = WorldScope::current(); world && world->suiteOpening) {
    world->suiteOpening(suiteName);
  }
  std::string container = rootText();
  if (container.empty()) {
    // No home to hold the default root: nothing is looked for under the working folder.
    found.container = OpenReport::Container::missing;
    found.error = ENOENT;
    return std::nullopt;
  }
  container += '/';
  container += suiteName;
  std::string storePath = container + '/' + storeRelativePath(suiteName);
  if (report != nullptr) {
    found.containerPath = container;
    found.storePath = storePath;
  }
  StoreFile file = readStoreFile(AT_FDCWD, storePath);
  // A store that reads proves its container; only without one is the container itself looked at,
  // so the usual open costs what a bare read of the file does.
  if (file.status != StoreFile::Status::read && !openContainer(container)) {
    found.error = errno;
    found.container =
        errno == ENOENT ? OpenReport::Container::missing : OpenReport::Container::unreadable;
    return std::nullopt;
  }
  found.container = OpenReport::Container::opened;
  switch (file.status) {
    case StoreFile::Status::read:
      found.store = file.bytes.empty() ? OpenReport::Store::empty : OpenReport::Store::read;
      break;
    case StoreFile::Status::missing:
      found.store = OpenReport::Store::missing;
      break;
    case StoreFile::Status::notRegular:
      found.store = OpenReport::Store::notRegular;
      break;
    case StoreFile::Status::tooLarge:
      found.store = OpenReport::Store::tooLarge;
      break;
    case StoreFile::Status::unreadable:
      found.store = OpenReport::Store::unreadable;
      found.error = file.error;
      break;
  }
  std::optional<PropertyListReader> store;
  if (file.status == StoreFile::Status::read && !file.bytes.empty()) {
    store = PropertyListReader::open(std::move(file.bytes));
    if (!store) found.store = OpenReport::Store::notPropertyList;
  }
  return UserDefaults(std::string(suiteName), std::move(container), std::move(storePath),
                      std::move(store));
}

std::optional<PropertyListValue> UserDefaults::objectForKey(std::string_view key) const {
  if (!store_) return std::nullopt;
  return store_->valueForKey(key);
}

std::optional<PropertyListValue> UserDefaults::scalarForKey(std::string_view key) const {
  if (!store_) return std::nullopt;
  return store_->scalarForKey(key);
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
  auto value = scalarForKey(key);
  if (!value) return std::nullopt;
  if (auto* text = std::get_if<std::string>(&value->storage())) return std::move(*text);
  if (const auto* integer = value->getIf<PropertyListValue::Integer>()) {
    return integer->decimalText();
  }
  if (const auto* real = value->getIf<double>()) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, *real, std::chars_format::general, 16);
    return std::string(buffer, result.ptr);
  }
  return std::nullopt;
}

PropertyListValue::Dictionary UserDefaults::dictionaryRepresentation() const {
  if (!store_) return {};
  return store_->readableEntries();
}

bool UserDefaults::everyEntryReads() const {
  return !store_ || store_->everyEntryReads();
}

std::size_t UserDefaults::forEachEntry(
    const std::function<void(const std::string&, std::optional<PropertyListValue>,
                             PropertyListReader::Listed)>& visit) const {
  return store_ ? store_->forEachEntry(visit) : 0;
}

template <class Change>
bool UserDefaults::rewrite(Change change) {
  // Opened without following a link: the suite's folder must be a folder of the root itself.
  const FileDescriptor container(
      ::open(container_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!container) {
    if (errno == ELOOP || errno == ENOTDIR) {
      throw std::runtime_error(container_ + " is not a folder; not writing through it");
    }
    throwSystemError(errno, "opening the container " + container_);
  }
  const std::string library = container_ + "/Library";
  const std::string preferencesShown = library + "/Preferences";
  const std::string storeName = suiteName_ + ".plist";

  FileDescriptor preferences;
  if (FileDescriptor found = openFolder(container.get(), "Library", library)) {
    preferences = openFolder(found.get(), "Preferences", preferencesShown);
  }
  if (!preferences) {
    // No store yet: folders are made only for a change that writes one.
    PropertyListValue::Dictionary none;
    if (!change(none)) return false;
    const FileDescriptor made = makeFolder(container.get(), "Library", library);
    preferences = makeFolder(made.get(), "Preferences", preferencesShown);
  }

  const FolderLock lock(preferences.get(), preferencesShown);
  StoreFile file = readStoreFile(preferences.get(), storeName);
  PropertyListValue::Dictionary entries;
  switch (file.status) {
    case StoreFile::Status::missing:
      break;
    case StoreFile::Status::read:
      if (!file.bytes.empty()) {
        const auto current = PropertyListReader::open(std::move(file.bytes));
        if (!current || !current->everyEntryReads()) {
          throw std::runtime_error(storePath_ + " is not a valid property list; not replacing it");
        }
        entries = current->readableEntries();
      }
      break;
    case StoreFile::Status::notRegular:
      throw std::runtime_error(storePath_ + " is not a regular file; not replacing it");
    case StoreFile::Status::tooLarge:
      throw std::runtime_error(storePath_ + " is larger than " + std::to_string(maxStoreSize) +
                               " bytes; not replacing it");
    case StoreFile::Status::unreadable:
      throwSystemError(file.error, "reading " + storePath_);
  }

  if (!change(entries)) return false;
  std::string bytes = writeBinaryPropertyList(entries);
  // Every later open would read it as empty, and every later write would refuse it.
  if (bytes.size() > maxStoreSize) {
    throw std::invalid_argument("the store would be " + std::to_string(bytes.size()) +
                                " bytes, larger than the " + std::to_string(maxStoreSize) +
                                " a store may be; not writing it");
  }
  removeStaleTemporaries(preferences.get(), storeName);
  replaceAtomically(preferences.get(), storeName, bytes, storePath_);
  store_ = PropertyListReader::open(std::move(bytes));
  return true;
}

void UserDefaults::set(std::string_view key, PropertyListValue value) {
  rewrite([&](PropertyListValue::Dictionary& entries) {
    entries.insert_or_assign(std::string(key), value);
    return true;
  });
}

bool UserDefaults::removeAllObjects() {
  return rewrite([](PropertyListValue::Dictionary& entries) {
    if (entries.empty()) return false;
    entries.clear();
    return true;
  });
}

bool UserDefaults::removeObject(std::string_view key) {
  return rewrite([&](PropertyListValue::Dictionary& entries) {
    const auto found = entries.find(key);
    if (found == entries.end()) return false;
    entries.erase(found);
    return true;
  });
}

}  // namespace foundation
