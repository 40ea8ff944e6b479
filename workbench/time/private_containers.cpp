#include "workbench/time/private_containers.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/foundation/user_defaults.hpp"
#include "workbench/output/file_descriptor.hpp"

namespace host {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void cannotCopy(const fs::path& path, int error) {
  throw std::runtime_error("cannot copy " + path.string() +
                           " into a private containers root: " + std::strerror(error));
}

void writeAll(int fd, const char* bytes, std::size_t size, const fs::path& to) {
  for (std::size_t written = 0; written < size;) {
    const ssize_t n = ::write(fd, bytes + written, size - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) cannotCopy(to, errno);
    written += static_cast<std::size_t>(n);
  }
}

void copyLink(const fs::path& from, const fs::path& to) {
  std::error_code error;
  const fs::path target = fs::read_symlink(from, error);
  if (error) cannotCopy(from, error.value());
  if (::symlink(target.c_str(), to.c_str()) != 0) cannotCopy(from, errno);
}

// Something in a folder's place that is not one: an open of the store through it fails as
// through the original.
void placeholderFile(const fs::path& from, const fs::path& to) {
  const FileDescriptor fd(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (fd.get() < 0) cannotCopy(from, errno);
}

// The store's bytes, or a file its reader takes the same way: one too large as a sparse file of
// its size, one this process cannot read as an empty file with its mode.
void copyStore(const fs::path& from, const fs::path& to, const struct stat& status) {
  const FileDescriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (out.get() < 0) cannotCopy(from, errno);
  const auto size = static_cast<std::uintmax_t>(status.st_size);
  if (size > foundation::UserDefaults::maxStoreSize) {
    if (::ftruncate(out.get(), status.st_size) != 0) cannotCopy(from, errno);
  } else {
    const FileDescriptor in(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {};
    if (in.get() >= 0 && ::fstat(in.get(), &opened) == 0 && S_ISREG(opened.st_mode)) {
      std::string bytes(std::min<std::uintmax_t>(static_cast<std::uintmax_t>(opened.st_size),
                                                 foundation::UserDefaults::maxStoreSize),
                        '\0');
      std::size_t filled = 0;
      while (filled < bytes.size()) {
        const ssize_t n = ::read(in.get(), bytes.data() + filled, bytes.size() - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) cannotCopy(from, errno);
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
      }
      writeAll(out.get(), bytes.data(), filled, to);
    } else if (in.get() < 0 && errno != EACCES) {
      cannotCopy(from, errno);
    }
  }
  if (::fchmod(out.get(), status.st_mode & 07777) != 0) cannotCopy(from, errno);
}

}  // namespace

PrivateContainers::PrivateContainers(fs::path source)
    : source_(std::move(source)), folder_(fs::temp_directory_path(), "toval-simulation") {}

HostWorld PrivateContainers::world(HostWorld world) {
  world.containersRoot = root();
  world.suiteOpening = [this, outer = std::move(world.suiteOpening)](std::string_view suite) {
    bring(suite);
    if (outer) outer(suite);
  };
  return world;
}

std::vector<std::string> PrivateContainers::suitesOpened() const {
  const std::lock_guard lock(bringing_);
  return opened_;
}

void PrivateContainers::bring(std::string_view suite) {
  const std::lock_guard lock(bringing_);
  if (std::find(opened_.begin(), opened_.end(), suite) != opened_.end()) return;
  opened_.emplace_back(suite);
  if (source_.empty()) return;

  // The path an open reads, one step at a time; each folder's mode is set once it is filled,
  // so a copy of an unreadable one can still be filled.
  const std::string name(suite);
  const std::vector<std::string> steps = {name, "Library", "Preferences", name + ".plist"};
  std::vector<std::pair<fs::path, mode_t>> folders;
  fs::path from = source_, to = root();
  for (std::size_t i = 0; i < steps.size(); ++i) {
    from /= steps[i];
    to /= steps[i];
    struct stat status {};
    if (::lstat(from.c_str(), &status) != 0) {
      if (errno == ENOENT) break;
      placeholderFile(from, to);  // the original's open fails too, as unreadable
      break;
    }
    const bool store = i + 1 == steps.size();
    if (S_ISLNK(status.st_mode)) {
      copyLink(from, to);
      break;
    }
    if (S_ISDIR(status.st_mode)) {
      if (::mkdir(to.c_str(), 0700) != 0) cannotCopy(from, errno);
      folders.emplace_back(to, status.st_mode & 07777);
      if (store) break;
      continue;
    }
    if (!store) {
      placeholderFile(from, to);
    } else if (S_ISREG(status.st_mode)) {
      copyStore(from, to, status);
    } else if (::mkfifo(to.c_str(), 0600) != 0) {  // a FIFO, socket or device: not a file
      cannotCopy(from, errno);
    }
    break;
  }
  for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
    if (::chmod(folder->first.c_str(), folder->second) != 0) cannotCopy(folder->first, errno);
  }
}

}  // namespace host
