/*
 * Reads a whole file into memory within a size limit, and picks the width and height out of a
 * PNG's first 24 bytes. The reader opens the file first and checks its type and size on the open
 * descriptor, so what was checked is what is read. Failures come back as a value with a reason,
 * not as an exception.
 */
#include "workbench/gate/reference_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {

std::variant<std::string, ReferenceFileProblem> readReferenceFile(const std::filesystem::path& path,
                                                                  std::size_t limit) {
  // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return ReferenceFileProblem{"is missing"};
    return ReferenceFileProblem{std::string("cannot be read: ") + std::strerror(errno)};
  }
  struct stat status {};
  std::string bytes;
  std::string problem;
  if (::fstat(fd, &status) != 0) {
    problem = std::string("cannot be read: ") + std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    problem = "is not a regular file";
  } else if (static_cast<std::size_t>(status.st_size) > limit) {
    problem = "is larger than " + std::to_string(limit >> 20) + " MiB";
  } else {
    bytes.resize(static_cast<std::size_t>(status.st_size));
    std::size_t read = 0;
    // A read may return fewer bytes than asked, so it goes on until the size fstat gave is
    // reached; bytes appended meanwhile are left out, which keeps the limit.
    while (read < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + read, bytes.size() - read);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        problem = std::string("cannot be read: ") + std::strerror(errno);
        break;
      }
      if (n == 0) break;  // the file shrank while it was read
      read += static_cast<std::size_t>(n);
    }
    bytes.resize(read);
  }
  ::close(fd);
  // A failure part way drops the bytes already read.
  if (!problem.empty()) return ReferenceFileProblem{std::move(problem)};
  return bytes;
}

std::optional<DeclaredSize> declaredPngSize(std::string_view bytes) {
  // The signature, then the IHDR chunk: its length (13), its type, the width and the height.
  constexpr std::string_view kStart("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  // 24 bytes are the signature (8), the chunk's length and type (4 each), the width and the height
  // (4 each).
  if (bytes.size() < 24 || !bytes.starts_with(kStart)) return std::nullopt;
  const auto word = [&](std::size_t at) {
    std::uint32_t value = 0;
    // Most significant byte first: 00 00 04 59 gives 0x459, 1113.
    for (std::size_t i = at; i < at + 4; ++i)
      value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return value;
  };
  return DeclaredSize{word(16), word(20)};
}

}  // namespace host
