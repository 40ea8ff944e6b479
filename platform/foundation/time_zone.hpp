#pragma once

// The user's time zone, as ICU identifies it ("Asia/Riyadh", "GMT+03:30"). The host sets it for a
// run (`--time-zone`); until then it comes from the process environment.

#include <string>
#include <string_view>
#include <utility>

namespace foundation {

class TimeZone {
 public:
  // A zone ICU knows: a name of its zone data ("Asia/Riyadh", "PST", "UTC"; case matters) or a
  // custom offset ("GMT+3", "GMT-05:30"), named as ICU names it ("GMT+03:00"). Throws
  // std::invalid_argument naming the identifier for anything else.
  static TimeZone fromIdentifier(std::string_view identifier);

  // The calling thread's world scope's zone (world_scope.hpp), else the host's for this run;
  // until the host sets one, fromEnvironment(). Safe from any thread.
  static TimeZone current();
  static void setCurrent(const TimeZone& zone);

  // The zone the environment names. TZ first: a zone name ("Asia/Riyadh", ":Asia/Riyadh", a path
  // into a zoneinfo folder), or a POSIX rule of a fixed offset ("<+0330>-3:30", "JST-9"), read by
  // the C library as it reads it for every other program. Then the zone /etc/localtime links to,
  // then the first line of /etc/timezone, else UTC. A source that names no zone ICU knows is
  // passed over, as is a POSIX rule with daylight saving, which no ICU zone id can carry.
  static TimeZone fromEnvironment();

  const std::string& identifier() const { return identifier_; }

  friend bool operator==(const TimeZone&, const TimeZone&) = default;

 private:
  explicit TimeZone(std::string identifier) : identifier_(std::move(identifier)) {}

  std::string identifier_;
};

}  // namespace foundation
