// TimeZone of locale.hpp: zone names checked against the system's zone database, without ICU.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "platform/foundation/ascii.hpp"
#include "platform/foundation/locale.hpp"
#include "platform/foundation/world_scope.hpp"

namespace foundation {
namespace {

// Fixed, not TZDIR: a name from outside must not choose the folder whose files it opens.
constexpr std::string_view kZoneDirectory = "/usr/share/zoneinfo/";

// The longest name in tzdata 2025b has 32 bytes.
constexpr std::size_t kMaximumZoneNameLength = 128;

bool isZoneNameCharacter(char c) {
  return ascii::isAlphanumeric(c) || c == '_' || c == '-' || c == '+';
}

// Components of letters, digits and "_-+" between single slashes, so that no name leaves the zone
// folder.
bool isWellFormedZoneName(std::string_view name) {
  if (name.empty() || name.size() > kMaximumZoneNameLength) return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    const std::string_view component = name.substr(start, end - start);
    if (component.empty() || component == "." || component == ".." ||
        !std::all_of(component.begin(), component.end(), isZoneNameCharacter)) {
      return false;
    }
    start = end + 1;
  }
  return true;
}

// Zone files that are no zone of a place: zic's rules for POSIX TZ strings, a link to
// /etc/localtime, the "posix" and "right" trees (every zone again, without and with leap seconds),
// and "Factory", tzdata's placeholder for a machine whose zone was never set. On tzdata 2025b the
// zone files are exactly these and the Zones and Links that tzdata.zi lists.
bool isNonZoneFile(std::string_view name) {
  return name == "posixrules" || name == "localtime" || name == "Factory" ||
         name.starts_with("posix/") || name.starts_with("right/");
}

bool isZoneFile(std::string_view name) {
  const std::string path = std::string(kZoneDirectory) + std::string(name);
  // Non-blocking, so that a FIFO planted in the folder cannot hold the open.
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (descriptor < 0) return false;
  struct stat status {};
  std::array<char, 4> magic{};
  const bool zone = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
                    read(descriptor, magic.data(), magic.size()) == 4 &&
                    std::memcmp(magic.data(), "TZif", 4) == 0;
  close(descriptor);
  return zone;
}

std::optional<int> digitsValue(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  int value = 0;
  for (const char c : digits) {
    if (!ascii::isDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// ICU's custom zones, "GMT" then a sign, 1 or 2 digits of hours up to 23 and optionally minutes up
// to 59, with or without a colon ("GMT+3", "GMT-0530", "GMT+3:30"); "UTC" stands for "GMT" too.
// Named as ICU names them: "GMT+03:00", and a zero offset "GMT". ICU takes the prefix in any case.
std::optional<std::string> customOffsetZone(std::string_view name) {
  if (name.size() < 5) return std::nullopt;
  const std::string prefix = ascii::uppercased(name.substr(0, 3));
  const char sign = name[3];
  if ((prefix != "GMT" && prefix != "UTC") || (sign != '+' && sign != '-')) return std::nullopt;
  const std::string_view offset = name.substr(4);
  std::optional<int> hours;
  std::optional<int> minutes = 0;
  if (const std::size_t colon = offset.find(':'); colon != std::string_view::npos) {
    if (colon > 2 || offset.size() - colon - 1 != 2) return std::nullopt;
    hours = digitsValue(offset.substr(0, colon));
    minutes = digitsValue(offset.substr(colon + 1));
  } else if (offset.size() <= 2) {
    hours = digitsValue(offset);
  } else if (offset.size() <= 4) {
    hours = digitsValue(offset.substr(0, offset.size() - 2));
    minutes = digitsValue(offset.substr(offset.size() - 2));
  }
  if (!hours || !minutes || *hours > 23 || *minutes > 59) return std::nullopt;
  if (*hours == 0 && *minutes == 0) return "GMT";
  std::string out = "GMT";
  out += sign;
  out += static_cast<char>('0' + *hours / 10);
  out += static_cast<char>('0' + *hours % 10);
  out += ':';
  out += static_cast<char>('0' + *minutes / 10);
  out += static_cast<char>('0' + *minutes % 10);
  return out;
}

std::optional<std::string> zoneNamed(std::string_view identifier) {
  // Without a zone database as well.
  if (identifier == "UTC" || identifier == "GMT") return std::string(identifier);
  // The database first: "GMT+0" is a zone of its own there, as in ICU.
  if (isWellFormedZoneName(identifier) && !isNonZoneFile(identifier) && isZoneFile(identifier)) {
    return std::string(identifier);
  }
  return customOffsetZone(identifier);
}

// "/usr/share/zoneinfo/Asia/Riyadh", "../usr/share/zoneinfo/right/Asia/Riyadh" -> "Asia/Riyadh".
std::string_view zoneNameInPath(std::string_view path) {
  constexpr std::string_view folder = "zoneinfo/";
  if (const std::size_t at = path.find(folder);
      at != std::string_view::npos && (at == 0 || path[at - 1] == '/')) {
    path.remove_prefix(at + folder.size());
  }
  for (const std::string_view tree : {"posix/", "right/"}) {
    if (path.starts_with(tree)) path.remove_prefix(tree.size());
  }
  return path;
}

std::mutex currentMutex;
std::optional<TimeZone> currentZone;

}  // namespace

TimeZone TimeZone::fromIdentifier(std::string_view identifier) {
  auto zone = zoneNamed(identifier);
  if (!zone) throw std::invalid_argument("unknown time zone \"" + std::string(identifier) + "\"");
  return TimeZone(std::move(*zone));
}

TimeZone TimeZone::fromEnvironment() {
  if (const char* variable = std::getenv("TZ")) {
    std::string_view value = variable;
    if (value.starts_with(':')) value.remove_prefix(1);
    if (auto zone = zoneNamed(zoneNameInPath(value))) return TimeZone(std::move(*zone));
  }
  std::error_code error;
  const std::filesystem::path link = std::filesystem::read_symlink("/etc/localtime", error);
  if (!error) {
    if (auto zone = zoneNamed(zoneNameInPath(link.native()))) return TimeZone(std::move(*zone));
  }
  std::ifstream file("/etc/timezone");
  if (std::string line; std::getline(file, line)) {
    const auto end = line.find_last_not_of(" \t\r");
    line.erase(end == std::string::npos ? 0 : end + 1);
    if (auto zone = zoneNamed(line)) return TimeZone(std::move(*zone));
  }
  return TimeZone("UTC");
}

TimeZone TimeZone::current() {
  if (const ThreadWorld* world = WorldScope::current(); world && world->timeZone) {
    return *world->timeZone;
  }
  {
    const std::lock_guard lock(currentMutex);
    if (currentZone) return *currentZone;
  }
  TimeZone fromEnvironment = TimeZone::fromEnvironment();
  const std::lock_guard lock(currentMutex);
  if (!currentZone) currentZone = std::move(fromEnvironment);
  return *currentZone;
}

void TimeZone::setCurrent(const TimeZone& zone) {
  const std::lock_guard lock(currentMutex);
  currentZone = zone;
}

}  // namespace foundation
