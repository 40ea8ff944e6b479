#include "workbench/time/run_folder.hpp"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>

namespace host {
namespace {

// Everything below up to the registry runs inside a signal handler too, so it uses only calls
// that are safe there: no allocation, no locks, no stdio.

struct LinuxDirent64 {
  ino64_t inode;
  off64_t next;
  unsigned short length;
  unsigned char type;
  char name[1];  // the first byte of a NUL-terminated name that runs on past the struct
};

// Our folders are a few levels deep (a suite's container, Library, Preferences, the store).
constexpr int kDeepest = 16;

// Removes `name` in `folder` and, for a folder, everything in it, never following a link. A
// folder the run made unreadable (a container copied with its mode) is opened up first.
void removeTree(int folder, const char* name, int depth) {
  if (::unlinkat(folder, name, 0) == 0 || errno == ENOENT) return;
  if (errno != EISDIR || depth > kDeepest) return;
  int fd = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == EACCES && ::fchmodat(folder, name, 0700, 0) == 0) {
    fd = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  }
  if (fd < 0) return;
  // Removing while listing may skip entries, and another thread may still be writing one: a few
  // passes, each from the start.
  for (int pass = 0; pass < 8; ++pass) {
    alignas(LinuxDirent64) char buffer[4096];
    for (;;) {
      const long read = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
      if (read <= 0) break;
      for (long at = 0; at < read;) {
        const char* child = buffer + at + offsetof(LinuxDirent64, name);
        at += reinterpret_cast<const LinuxDirent64*>(buffer + at)->length;
        if (child[0] == '.' && (child[1] == 0 || (child[1] == '.' && child[2] == 0))) continue;
        removeTree(fd, child, depth + 1);
      }
    }
    if (::unlinkat(folder, name, AT_REMOVEDIR) == 0 || errno != ENOTEMPTY) break;
    ::lseek(fd, 0, SEEK_SET);
  }
  ::close(fd);
}

void copyText(char* to, const char* from, std::size_t size) {
  std::size_t i = 0;
  for (; i + 1 < size && from[i] != 0; ++i) to[i] = from[i];
  to[i] = 0;
}

// Removes the folder at `path`, then each parent up to `upTo` (empty: none) that is left empty.
void removeFolderAndEmptyParents(const char* path, const char* upTo) {
  char parent[PATH_MAX];
  copyText(parent, path, sizeof parent);
  char* slash = std::strrchr(parent, '/');
  if (slash == nullptr) {
    removeTree(AT_FDCWD, path, 0);
  } else {
    *slash = 0;
    const int fd = ::open(slash == parent ? "/" : parent, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    removeTree(fd, slash + 1, 0);
    ::close(fd);
  }
  if (upTo[0] == 0 || slash == nullptr) return;
  // `parent` is the folder's parent; remove it and those above it while empty, up to `upTo`.
  for (;;) {
    if (::rmdir(parent) != 0) return;
    if (std::strcmp(parent, upTo) == 0) return;
    char* up = std::strrchr(parent, '/');
    if (up == nullptr || up == parent) return;
    *up = 0;
  }
}

struct Slot {
  std::atomic<bool> used{false};
  char folder[PATH_MAX];
  char upTo[PATH_MAX];
};

constexpr std::array kSignals{SIGINT, SIGTERM, SIGHUP};
constexpr int kSlots = 8;
Slot slots[kSlots];
struct sigaction previous[kSignals.size()];
bool handled[kSignals.size()];

extern "C" void removeRunFoldersAndEnd(int signal) {
  for (Slot& slot : slots) {
    if (slot.used.load()) removeFolderAndEmptyParents(slot.folder, slot.upTo);
  }
  // The signal then does what it did before: ends the process, as a signal, for its parent.
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    if (kSignals[i] == signal) ::sigaction(signal, &previous[i], nullptr);
  }
  ::raise(signal);
}

std::mutex registering;
int inUse = 0;

int registerFolder(const std::string& folder, const std::string& upTo) {
  const std::lock_guard lock(registering);
  for (int i = 0; i < kSlots; ++i) {
    Slot& slot = slots[i];
    if (slot.used.load()) continue;
    copyText(slot.folder, folder.c_str(), sizeof slot.folder);
    copyText(slot.upTo, upTo.c_str(), sizeof slot.upTo);
    slot.used.store(true);
    if (inUse++ == 0) {
      struct sigaction action {};
      action.sa_handler = removeRunFoldersAndEnd;
      sigemptyset(&action.sa_mask);
      for (const int signal : kSignals) sigaddset(&action.sa_mask, signal);
      for (std::size_t s = 0; s < kSignals.size(); ++s) {
        ::sigaction(kSignals[s], nullptr, &previous[s]);
        // An ignored signal stays ignored (nohup): it would not end the run.
        handled[s] = previous[s].sa_handler != SIG_IGN;
        if (handled[s]) ::sigaction(kSignals[s], &action, nullptr);
      }
    }
    return i;
  }
  return -1;  // more folders than slots: removed when done, not on a signal
}

void unregisterFolder(int index) {
  if (index < 0) return;
  const std::lock_guard lock(registering);
  slots[index].used.store(false);
  if (--inUse == 0) {
    for (std::size_t s = 0; s < kSignals.size(); ++s) {
      if (handled[s]) ::sigaction(kSignals[s], &previous[s], nullptr);
    }
  }
}

// The process's start time in clock ticks after boot (the 22nd field of /proc/PID/stat), which
// tells a process from a later one given the same id; nullopt when it is not running.
std::optional<unsigned long long> startOf(long pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return std::nullopt;
  // The command name, in parentheses, may hold spaces: fields are counted after its end.
  std::size_t at = stat.rfind(')');
  if (at == std::string::npos) return std::nullopt;
  for (int field = 2; field < 22; ++field) {
    at = stat.find(' ', at + 1);
    if (at == std::string::npos) return std::nullopt;
  }
  unsigned long long start = 0;
  const char* begin = stat.data() + at + 1;
  if (std::from_chars(begin, stat.data() + stat.size(), start).ec != std::errc()) {
    return std::nullopt;
  }
  return start;
}

// "-<digits>" at `at`, advancing past it.
std::optional<unsigned long long> field(std::string_view name, std::size_t& at) {
  if (at >= name.size() || name[at] != '-') return std::nullopt;
  unsigned long long value = 0;
  const char* begin = name.data() + at + 1;
  const auto [end, error] = std::from_chars(begin, name.data() + name.size(), value);
  if (error != std::errc() || end == begin) return std::nullopt;
  at = static_cast<std::size_t>(end - name.data());
  return value;
}

}  // namespace

bool isStaleRunFolderName(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix)) return false;
  std::size_t at = prefix.size();
  const auto pid = field(name, at);
  const auto start = field(name, at);
  // mkdtemp's six characters.
  if (!pid || !start || *pid == 0 || name.size() != at + 7 || name[at] != '-') return false;
  const auto running = startOf(static_cast<long>(*pid));
  return !running || *running != *start;
}

RunFolder::RunFolder(const std::filesystem::path& parent, std::string_view prefix,
                     std::optional<std::filesystem::path> emptyFoldersUpTo) {
  std::error_code error;
  for (std::filesystem::directory_iterator item(parent, error), end; !error && item != end;
       item.increment(error)) {
    const std::string name = item->path().filename().string();
    struct stat status {};
    if (!isStaleRunFolderName(name, prefix) || ::lstat(item->path().c_str(), &status) != 0 ||
        !S_ISDIR(status.st_mode) || status.st_uid != ::getuid()) {
      continue;
    }
    removeFolderAndEmptyParents(item->path().c_str(), "");
  }

  const long pid = static_cast<long>(::getpid());
  std::string folder = (parent / (std::string(prefix) + "-" + std::to_string(pid) + "-" +
                                  std::to_string(startOf(pid).value_or(0)) + "-XXXXXX"))
                           .string();
  if (::mkdtemp(folder.data()) == nullptr) {
    throw std::runtime_error("cannot make a folder in " + parent.string() + ": " +
                             std::strerror(errno));
  }
  path_ = folder;
  absolute_ = std::filesystem::absolute(path_).lexically_normal().string();
  if (emptyFoldersUpTo) {
    upTo_ = std::filesystem::absolute(*emptyFoldersUpTo).lexically_normal().string();
    while (upTo_.size() > 1 && upTo_.back() == '/') upTo_.pop_back();
  }
  slot_ = registerFolder(absolute_, upTo_);
}

RunFolder::~RunFolder() {
  removeFolderAndEmptyParents(absolute_.c_str(), upTo_.c_str());
  unregisterFolder(slot_);
}

void RunFolder::keepParents() {
  if (slot_ >= 0) slots[slot_].upTo[0] = 0;
  upTo_.clear();
}

}  // namespace host
