/*
 * Reads a regular file whole into memory under a size limit. The descriptor is opened first and
 * then examined, so the checks and the reading concern the same file; each failure leaves as an
 * InputError.
 */
#include "workbench/time/bounded_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/host/errors.hpp"
#include "workbench/output/file_descriptor.hpp"

namespace host {

std::string sizeName(std::size_t largest) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  return largest % kMiB == 0 ? std::to_string(largest / kMiB) + " MiB"
                             : std::to_string(largest) + " bytes";
}

std::string boundedFileText(const std::filesystem::path& file, std::size_t largest) {
  // Reads errno when called, so it must directly follow the failed call.
  const auto unreadable = [] {
    throw InputError(std::string("cannot be read (") + std::strerror(errno) + ")");
  };
  // O_NONBLOCK lets a FIFO open at once, so that the check for a regular file can refuse it.
  const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) unreadable();
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) unreadable();
  if (!S_ISREG(status.st_mode)) throw InputError("is not a regular file");
  if (static_cast<std::uintmax_t>(status.st_size) > largest) {
    throw InputError("is larger than " + sizeName(largest));
  }
  // Read to its end, not to its size when opened, so that one growing as it is read is told too.
  std::string text;
  text.reserve(static_cast<std::size_t>(status.st_size));
  char chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) unreadable();
    if (n == 0) break;
    // Checked before appending, so text never outgrows the limit; a file of exactly `largest`
    // bytes passes.
    if (text.size() + static_cast<std::size_t>(n) > largest) {
      throw InputError("is larger than " + sizeName(largest));
    }
    text.append(chunk, static_cast<std::size_t>(n));
  }
  return text;
}

}  // namespace host
