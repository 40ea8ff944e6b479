/*
 * Finds the time zone to use and checks names against the internationalization engine.
 * TimeZone::current prefers the zone of the thread's world, then a process-wide zone that is
 * filled from the environment on first need or set by setCurrent. The environment is searched in
 * the order TZ, /etc/localtime, /etc/timezone, and ends at UTC.
 */
#include "platform/foundation/time_zone.hpp"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "platform/foundation/internationalization_engine.hpp"
#include "platform/foundation/quoted_text.hpp"
#include "platform/foundation/world_scope.hpp"

namespace foundation {
namespace {

std::optional<std::string> zoneNamed(std::string_view identifier) {
  return internationalization().knownTimeZone(identifier);
}

// "/usr/share/zoneinfo/Asia/Riyadh", "../usr/share/zoneinfo/right/Asia/Riyadh" -> "Asia/Riyadh".
std::string_view zoneNameInPath(std::string_view path) {
  // The folder must start the path or follow a slash, so "myzoneinfo/" does not match. A plain
  // name such as "Asia/Riyadh" passes through unchanged.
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

// Held while tzset fills the C library's globals and they are read, so that two calls here cannot
// mix their results.
std::mutex ruleMutex;

// TZ as a POSIX rule, read by the C library (tzset) as it reads it for every other program: a rule
// without daylight saving is a fixed offset, which ICU names "GMT+03:30". The C library leaves the
// daylight name empty for a rule it cannot read.
std::optional<std::string> fixedOffsetOfRule() {
  long secondsEast = 0;
  {
    const std::lock_guard lock(ruleMutex);
    tzset();
    if (daylight != 0 || tzname[1] == nullptr || tzname[1][0] == '\0') return std::nullopt;
    // The C library counts seconds west of UTC, hence the sign change. A rule of "<+0330>-3:30"
    // has timezone -12600, which gives 210 minutes east and the name "GMT+3:30".
    secondsEast = -timezone;
  }
  if (secondsEast % 60 != 0) return std::nullopt;
  const long minutes = std::labs(secondsEast) / 60;
  if (minutes >= 24 * 60) return std::nullopt;
  std::string custom = secondsEast < 0 ? "GMT-" : "GMT+";
  custom += std::to_string(minutes / 60) + ":";
  custom += minutes % 60 < 10 ? "0" : "";
  custom += std::to_string(minutes % 60);
  return zoneNamed(custom);
}

std::optional<std::string> zoneOfVariable(std::string_view value) {
  if (value.empty()) return std::nullopt;
  // ":name" and absolute paths name zone files; anything else may also be a rule.
  const bool mayBeRule = value[0] != ':' && value[0] != '/';
  if (value[0] == ':') value.remove_prefix(1);
  // The name is tried first because a named zone keeps its daylight-saving changes, which a fixed
  // offset cannot express. The fallback reads TZ itself through tzset, so value must come from
  // that variable.
  if (auto zone = zoneNamed(zoneNameInPath(value))) return zone;
  return mayBeRule ? fixedOffsetOfRule() : std::nullopt;
}

std::mutex currentMutex;
std::optional<TimeZone> currentZone;

}  // namespace

TimeZone TimeZone::fromIdentifier(std::string_view identifier) {
  auto zone = zoneNamed(identifier);
  if (!zone) throw std::invalid_argument("unknown time zone " + quotedText(identifier));
  return TimeZone(std::move(*zone));
}

TimeZone TimeZone::fromEnvironment() {
  if (const char* variable = std::getenv("TZ")) {
    if (auto zone = zoneOfVariable(variable)) return TimeZone(std::move(*zone));
  }
  std::error_code error;
  const std::filesystem::path link = std::filesystem::read_symlink("/etc/localtime", error);
  // Reading the link fails when /etc/localtime is absent or a regular file, and the search then
  // moves on.
  if (!error) {
    if (auto zone = zoneNamed(zoneNameInPath(link.native()))) return TimeZone(std::move(*zone));
  }
  std::ifstream file("/etc/timezone");
  if (std::string line; std::getline(file, line)) {
    const auto end = line.find_last_not_of(" \t\r");
    // A line of blanks only becomes empty.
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
  // Read without the lock held, so several threads may do this at once. The check below keeps
  // whichever zone was stored first, including one from setCurrent in the meantime.
  TimeZone fromEnvironment = TimeZone::fromEnvironment();
  const std::lock_guard lock(currentMutex);
  if (!currentZone) currentZone = std::move(fromEnvironment);
  return *currentZone;
}

// A thread whose world has its own zone still sees that one.
void TimeZone::setCurrent(const TimeZone& zone) {
  const std::lock_guard lock(currentMutex);
  currentZone = zone;
}

}  // namespace foundation
