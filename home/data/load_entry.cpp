#include "home/data/load_entry.hpp"

#include <optional>
#include <string>
#include <utility>

#include "platform/foundation/clock.hpp"
#include "platform/foundation/user_defaults.hpp"

namespace toval {
namespace {
constexpr const char* suiteName = "group.toval";
constexpr const char* leaveKey = "widget_leave";
constexpr const char* attStateKey = "widget_att_state";
constexpr const char* attTimeKey = "widget_att_time";
constexpr const char* noState = "none";
}  // namespace

TovalEntry loadEntry() {
  const std::optional<foundation::UserDefaults> defaults =
      foundation::UserDefaults::open(suiteName);
  if (!defaults) {
    return TovalEntry{.date = foundation::Clock::now(),
                      .leaveRemaining = std::nullopt,
                      .attState = noState,
                      .attTime = std::nullopt,
                      .signedOut = true};
  }

  // Any stored number that is whole and fits 64 bits; a text of digits is no integer.
  std::optional<std::int64_t> leaveRemaining;
  if (const auto stored = defaults->objectForKey(leaveKey)) leaveRemaining = stored->wholeInt64();
  const bool leavePresent = leaveRemaining.has_value();

  std::string attState = noState;
  bool signedOut = !leavePresent;
  if (auto stored = defaults->stringForKey(attStateKey)) {
    // Any text counts, the empty text included.
    attState = std::move(*stored);
    signedOut = false;
  }

  const foundation::Date date = foundation::Clock::now();
  std::optional<std::string> attTime = defaults->stringForKey(attTimeKey);

  return TovalEntry{.date = date,
                    .leaveRemaining = leaveRemaining,
                    .attState = std::move(attState),
                    .attTime = std::move(attTime),
                    .signedOut = signedOut};
}

}  // namespace toval
