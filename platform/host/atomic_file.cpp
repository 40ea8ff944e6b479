/*
 * Writes the bytes to a temporary file beside the target, flushes it to disk and renames it over
 * the target, so a reader finds either the old content or the complete new one. A step that fails
 * once the temporary file exists removes it and throws a runtime_error naming the target.
 */
#include "platform/host/atomic_file.hpp"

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

}  // namespace

void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  // Staying in the target's folder keeps the rename on one filesystem. For out/index.html this is
  // out/.index.html.XXXXXX; mkstemp replaces the X's in place, so pattern then holds the real
  // name.
  std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) fail(path, "creating a temporary file", errno);

  const auto discard = [&](const char* what) {
    // Saved first, since close and unlink may change errno.
    const int error = errno;
    ::close(fd);
    ::unlink(pattern.c_str());
    fail(path, what, error);
  };

  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      discard("writing");
    }
    written += static_cast<std::size_t>(n);
  }
  // mkstemp makes the file 0600; an image is for everyone who can read the folder.
  if (::fchmod(fd, 0644) != 0) discard("setting permissions");
  if (::fsync(fd) != 0) discard("flushing");
  // Not through discard, which would close the descriptor a second time.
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
