#pragma once

// A thread's own world: what a host sets around one render so that renders on several threads
// each see theirs. While a scope is open on a thread, the clock, the containers root, the current
// locale and zone and the running system's version read what it sets, and the process-wide
// settings only for what it leaves unset.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/date.hpp"
#include "platform/foundation/locale.hpp"
#include "platform/foundation/process_info.hpp"
#include "platform/foundation/time_zone.hpp"

namespace foundation {

struct ThreadWorld {
  std::optional<Date> now;  // a fixed clock
  std::optional<std::string> containersRoot;
  std::optional<Locale> locale;
  std::optional<TimeZone> timeZone;
  std::optional<OperatingSystemVersion> systemVersion;
  // Called with a suite's name as UserDefaults::open is about to read it (valid names only): a
  // host that gives a run a private copy of the containers root copies the suite in then, and
  // learns which suites a widget reads.
  std::function<void(std::string_view suite)> suiteOpening;
};

class WorldScope {
 public:
  // Opens on the calling thread; scopes nest, the innermost wins. Throws std::invalid_argument
  // for a NaN instant, as Clock::fix does.
  explicit WorldScope(ThreadWorld world);
  ~WorldScope();
  WorldScope(const WorldScope&) = delete;
  WorldScope& operator=(const WorldScope&) = delete;

  // The innermost scope open on this thread, or null.
  static const ThreadWorld* current();

 private:
  ThreadWorld world_;
  const ThreadWorld* outer_;
};

}  // namespace foundation
