#pragma once

// TovalEntry: the home widget's timeline entry, the one record that flows from the shared store to
// the views. A plain value: copied, never shared.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/date.hpp"
#include "platform/widgetkit/timeline_entry.hpp"

namespace toval {

struct TovalEntry {
  foundation::Date date;                       // when the entry was made; its timeline date
  std::optional<std::int64_t> leaveRemaining;  // remaining leave days, as the host app stored them
  std::string attState;                // today's attendance word; "none" when none is stored
  std::optional<std::string> attTime;  // time of day as stored ("08:02"), never parsed
  bool signedOut;                      // the user is not signed in to the host app

  static constexpr auto fields =
      widgetkit::entryFields(widgetkit::field("date", &TovalEntry::date),
                             widgetkit::field("leaveRemaining", &TovalEntry::leaveRemaining),
                             widgetkit::field("attState", &TovalEntry::attState),
                             widgetkit::field("attTime", &TovalEntry::attTime),
                             widgetkit::field("signedOut", &TovalEntry::signedOut));

  friend bool operator==(const TovalEntry&, const TovalEntry&) = default;
};

// The fixed representative entry (18 days, at work since 08:02), dated now; shown where the host
// wants an example rather than the user's data.
TovalEntry sampleEntry();

}  // namespace toval
