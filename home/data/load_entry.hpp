#pragma once

// loadEntry: the home widget's entry as the host app last left it in the app group's shared store
// "group.toval". It never fails: an unopenable store, a missing key or a value of the wrong kind
// falls back (no leave, state "none", no time), and the user counts as signed out exactly when the
// store cannot be opened or holds neither a state text nor an integer leave value. Each call opens
// the store afresh and keeps nothing; it never writes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "home/data/toval_entry.hpp"
#include "platform/foundation/property_list_value.hpp"
#include "platform/foundation/user_defaults.hpp"

namespace toval {

inline constexpr std::string_view storeSuiteName = "group.toval";
inline constexpr std::string_view leaveKey = "widget_leave";
inline constexpr std::string_view attStateKey = "widget_att_state";
inline constexpr std::string_view attTimeKey = "widget_att_time";
inline constexpr std::string_view noAttState = "none";

TovalEntry loadEntry();

// What loadEntry found on its way to the entry, for tools that explain it: how the store opened
// and the raw value under each key it reads. The entry returned is the one loadEntry() returns.
struct EntryReading {
  foundation::UserDefaults::OpenReport opening;
  bool opened = false;
  std::optional<foundation::PropertyListValue> leave;
  std::optional<foundation::PropertyListValue> attState;
  std::optional<foundation::PropertyListValue> attTime;
  // Every key of the store whose value a listing reads, to tell near misses of the keys above.
  foundation::PropertyListValue::Dictionary entries;
  // Keys whose value is there but the listing did not read (malformed, past the reader's budget,
  // or past the listing's), which a lookup that fails takes as absent; how many of them the
  // listing had no budget left for; and how many entries were left out because their key does
  // not read.
  std::vector<std::string> unreadableValues;
  std::size_t unlistedValues = 0;
  std::size_t unreadableKeys = 0;
};
TovalEntry loadEntry(EntryReading& reading);

}  // namespace toval
