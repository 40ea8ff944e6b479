#include "workbench/output/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace host {
namespace {

[[noreturn]] void fail(const std::filesystem::path& path, const char* what, int error) {
  throw std::runtime_error("cannot write " + path.string() + ": " + what + ": " +
                           std::strerror(error));
}

bool writeAll(int fd, std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  return true;
}

// The bytes in a file without a name until they are all on disk (O_TMPFILE), then linked under a
// temporary name and renamed into place: a process killed while writing (kill -9, a crash, a
// file-size limit) leaves nothing behind. False, with errno, when the file system has no unnamed
// files.
bool writeUnnamedFirst(const std::filesystem::path& path, const std::filesystem::path& folder,
                       std::string_view bytes, Keeping keeping) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return false;
    fail(path, "creating a temporary file", errno);
  }
  const auto discard = [&](const char* what) {
    const int error = errno;
    ::close(fd);
    fail(path, what, error);
  };
  if (!writeAll(fd, bytes)) discard("writing");
  // O_TMPFILE takes the mode without the umask's say; an image is for everyone who can read it.
  if (::fchmod(fd, 0644) != 0) discard("setting permissions");
  if (keeping == Keeping::durable && ::fsync(fd) != 0) discard("flushing");
  std::string linked;
  for (int attempt = 0;; ++attempt) {
    linked = (folder / ("." + path.filename().string() + "." + std::to_string(::getpid()) + "." +
                        std::to_string(attempt)))
                 .string();
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, linked.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
    if (errno != EEXIST || attempt == 100) discard("naming the temporary file");
  }
  ::close(fd);
  if (::rename(linked.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(linked.c_str());
    fail(path, "renaming into place", error);
  }
  return true;
}

}  // namespace

void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         Keeping keeping) {
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  if (writeUnnamedFirst(path, folder, bytes, keeping)) return;

  std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) fail(path, "creating a temporary file", errno);

  const auto discard = [&](const char* what) {
    const int error = errno;
    ::close(fd);
    ::unlink(pattern.c_str());
    fail(path, what, error);
  };
  if (!writeAll(fd, bytes)) discard("writing");
  // mkstemp makes the file 0600; an image is for everyone who can read the folder.
  if (::fchmod(fd, 0644) != 0) discard("setting permissions");
  if (keeping == Keeping::durable && ::fsync(fd) != 0) discard("flushing");
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(pattern.c_str());
    fail(path, "closing", error);
  }
  if (::rename(pattern.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(pattern.c_str());
    fail(path, "renaming into place", error);
  }
}

}  // namespace host
