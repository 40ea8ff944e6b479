#pragma once

// What happens to the app's store during a simulated day: the app writing and deleting keys, and
// asking for the widget's timelines to be reloaded. Read from JSON:
//   [{"at": ISO-8601, "write": {"key": value, ...}},
//    {"at": ISO-8601, "delete": ["key", ...]},
//    {"at": ISO-8601, "reload": true}]
// A JSON number is stored as an integer when whole, else as a real; {"date": ISO-8601} as a date.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/date.hpp"
#include "platform/foundation/property_list_value.hpp"

namespace host {

struct StoreEvent {
  enum class Action { write, remove, reload };
  foundation::Date at{0};
  Action action = Action::reload;
  std::vector<std::pair<std::string, foundation::PropertyListValue>> writes;  // write
  std::vector<std::string> keys;                                              // remove
};

// Room for a month of the app asking for a reload every five minutes (8,928), and its writes:
// each reload is an image written.
inline constexpr std::size_t maximumEvents = 10'000;

// The events in the order of their instants (events at one instant in the file's order). Throws
// InputError naming the event and its fault: not JSON (nested deeper than a write's date, a key
// given twice, a number beyond a double), not a list of at most maximumEvents events, an instant
// outside [from, to], an unknown action, a value a store cannot hold.
std::vector<StoreEvent> parseStoreEvents(std::string_view json, foundation::Date from,
                                         foundation::Date to);

}  // namespace host
