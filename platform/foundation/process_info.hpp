#pragma once

// The running system's version, as the host sets it for a run (`--os`). Views ask whether the
// system is at least a version, as the phone's container background does for 17.0.

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

struct OperatingSystemVersion {
  int majorVersion = 0;
  int minorVersion = 0;
  int patchVersion = 0;

  // "17", "17.0" or "16.4.1": one to three dot-separated runs of ASCII digits, missing parts 0.
  static std::optional<OperatingSystemVersion> parse(std::string_view text);
  // Always "major.minor.patch".
  std::string string() const;

  // Field by field, major first.
  friend auto operator<=>(const OperatingSystemVersion&, const OperatingSystemVersion&) = default;
};

class ProcessInfo {
 public:
  // The calling thread's world scope's version (world_scope.hpp), else 17.0.0 until the host
  // sets another. Safe from any thread.
  static OperatingSystemVersion operatingSystemVersion();
  static void setOperatingSystemVersion(OperatingSystemVersion version);
  static bool isOperatingSystemAtLeast(OperatingSystemVersion version);
};

}  // namespace foundation
