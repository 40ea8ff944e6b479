/*
 * Parses and prints system versions and holds the one this process reports. A read takes the
 * version of the calling thread's world scope if it has one, else the shared value under
 * versionMutex, so setting the shared value does not reach such threads.
 */
#include "platform/foundation/process_info.hpp"

#include <charconv>
#include <mutex>

#include "platform/foundation/world_scope.hpp"

namespace foundation {
namespace {

std::mutex versionMutex;
OperatingSystemVersion runningVersion{17, 0, 0};

}  // namespace

std::optional<OperatingSystemVersion> OperatingSystemVersion::parse(std::string_view text) {
  int parts[3] = {0, 0, 0};
  int count = 0;
  while (true) {
    if (count == 3) return std::nullopt;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // from_chars takes no '+' but would take a '-'; a version part is digits only.
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    const auto [next, error] = std::from_chars(begin, end, parts[count]);
    // A part too large for an int, such as 99999999999, is refused here.
    if (error != std::errc()) return std::nullopt;
    ++count;
    text.remove_prefix(static_cast<std::size_t>(next - begin));
    if (text.empty()) break;
    if (text.front() != '.') return std::nullopt;
    text.remove_prefix(1);
  }
  return OperatingSystemVersion{parts[0], parts[1], parts[2]};
}

std::string OperatingSystemVersion::string() const {
  return std::to_string(majorVersion) + "." + std::to_string(minorVersion) + "." +
         std::to_string(patchVersion);
}

OperatingSystemVersion ProcessInfo::operatingSystemVersion() {
  if (const ThreadWorld* world = WorldScope::current(); world && world->systemVersion) {
    return *world->systemVersion;
  }
  const std::lock_guard lock(versionMutex);
  return runningVersion;
}

void ProcessInfo::setOperatingSystemVersion(OperatingSystemVersion version) {
  const std::lock_guard lock(versionMutex);
  runningVersion = version;
}

bool ProcessInfo::isOperatingSystemAtLeast(OperatingSystemVersion version) {
  return operatingSystemVersion() >= version;
}

}  // namespace foundation
