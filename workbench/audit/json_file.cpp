/*
 * Reads a JSON file into memory within bounds and parses it, turning each failure it checks for
 * into an InputError that starts with the file's path. The type and size checks run on the open
 * descriptor before a byte is read, and the parser then sees only the text in memory.
 */
#include "workbench/audit/json_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/host/errors.hpp"

namespace host {
namespace {

[[noreturn]] void fail(const std::filesystem::path& file, const std::string& what) {
  throw InputError(file.string() + ": " + what);
}

}  // namespace

nlohmann::json readJsonFile(const std::filesystem::path& file) {
  // Opened without blocking, so a FIFO in its place is refused rather than waited on.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) fail(file, std::string("cannot be read (") + std::strerror(errno) + ")");
  struct stat status {};
  std::string text;
  // The order matters: S_ISREG looks at the status only once fstat has filled it, and the size
  // counts only for a regular file.
  const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  const bool small = regular && static_cast<std::size_t>(status.st_size) <= maxAuditFileSize;
  if (small) {
    text.resize(static_cast<std::size_t>(status.st_size));
    std::size_t done = 0;
    // A read may return fewer bytes than asked for, so it continues from `done`. Should the file
    // have shrunk since fstat, read returns 0 and the resize below cuts the unfilled tail.
    while (done < text.size()) {
      const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
    }
    text.resize(done);
  }
  ::close(fd);
  // Refusals wait until the descriptor is closed, since fail throws and nothing else would close
  // it.
  if (!regular) fail(file, "is not a regular file");
  if (!small) fail(file, "is larger than 1 MiB");
  try {
    return nlohmann::json::parse(
        text, [&](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
          // Throwing here stops the parse at once, and the handler below takes only parse_error.
          if (depth > maxAuditFileDepth) {
            throw InputError(file.string() + ": nested deeper than " +
                             std::to_string(maxAuditFileDepth) + " levels");
          }
          return true;
        });
  } catch (const nlohmann::json::parse_error& error) {
    fail(file, std::string("not JSON (") + error.what() + ")");
  }
}

void badJsonFile(const std::filesystem::path& file, const std::string& key,
                 const std::string& what) {
  throw InputError(file.string() + ": " + key + ": " + what);
}

}  // namespace host
