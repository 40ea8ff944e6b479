/*
 * Turns the JSON text of a simulated day's store events into StoreEvent values ordered by instant.
 * The document is parsed under a depth limit, then each item is checked and converted in the order
 * of the file, with a written value going through storedValue to become a property list value. The
 * first fault ends the whole parse with an InputError, so a caller gets either every event or
 * none. Sorting comes last, which lets errors count events as the file lists them.
 */
#include "workbench/time/simulation_events.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/foundation/quoted_text.hpp"
#include "platform/host/errors.hpp"
#include "workbench/output/json_text.hpp"
#include "workbench/time/checked_json.hpp"

namespace host {
namespace {

using foundation::PropertyListValue;
using nlohmann::json;

// A list of events, each an object, a write's values and a date's object below it.
constexpr std::size_t kDeepestEvents = 8;

// Positions are counted from one for the reader: index 0 is reported as "event 1".
[[noreturn]] void fail(std::size_t index, const std::string& what) {
  throw InputError("event " + std::to_string(index + 1) + ": " + what);
}

// A value of the file, as an error quotes it.
std::string shown(const json& value) {
  // Printed compactly on one line; the replace handler substitutes invalid UTF-8, where the
  // default handler would throw while an error is being built.
  return foundation::quotedText(value.dump(-1, ' ', false, json::error_handler_t::replace));
}

// The order of the tests matters: is_number_integer is also true of unsigned numbers, so the
// unsigned case has to come first.
PropertyListValue storedValue(std::size_t index, const std::string& key, const json& value) {
  if (value.is_boolean()) return PropertyListValue::boolean(value.get<bool>());
  if (value.is_string()) return PropertyListValue::string(value.get<std::string>());
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    // The parser holds non-negative integers as unsigned. 42 becomes a signed integer, while
    // 9223372036854775808, one past INT64_MAX, stays unsigned instead of wrapping to a negative.
    return number > static_cast<std::uint64_t>(INT64_MAX)
               ? PropertyListValue::unsignedInteger(number)
               : PropertyListValue::integer(static_cast<std::int64_t>(number));
  }
  if (value.is_number_integer()) return PropertyListValue::integer(value.get<std::int64_t>());
  if (value.is_number_float()) {
    // Whole doubles become integers: 5.0 and 1e3 are stored as 5 and 1000, while 2.5 stays real.
    // The bounds come before the cast because converting a double outside the signed range is
    // undefined; 1e19 therefore stays real.
    const double number = value.get<double>();
    // 2^63 is the first whole double past the signed range.
    if (std::trunc(number) == number && number >= -9223372036854775808.0 &&
        number < 9223372036854775808.0) {
      return PropertyListValue::integer(static_cast<std::int64_t>(number));
    }
    return PropertyListValue::real(number);
  }
  // Only an object whose single member is a text "date" counts as a date; one with a further
  // member falls through to the failure below.
  if (value.is_object() && value.size() == 1 && value.contains("date") &&
      value["date"].is_string()) {
    const auto date = foundation::Date::fromISO8601(value["date"].get<std::string>());
    if (!date) fail(index, foundation::quotedText(key) + ": the date is not an ISO-8601 instant");
    return PropertyListValue::date(date->timeIntervalSinceReferenceDate());
  }
  fail(index, foundation::quotedText(key) + ": " + shown(value) +
                  " is not a value a store can hold (a number, text, true or false, or "
                  "{\"date\": ISO-8601})");
}

}  // namespace

std::vector<StoreEvent> parseStoreEvents(std::string_view text, foundation::Date from,
                                         foundation::Date to) {
  const json document = checkedJson(text, kDeepestEvents);
  if (!document.is_array()) throw InputError("expected a list of events");
  if (document.size() > maximumEvents) {
    throw InputError("more than " + std::to_string(maximumEvents) + " events (" +
                     std::to_string(document.size()) + ")");
  }

  std::vector<StoreEvent> events;
  for (std::size_t index = 0; index < document.size(); ++index) {
    const json& item = document[index];
    if (!item.is_object()) fail(index, "not an object");
    if (!item.contains("at") || !item["at"].is_string()) fail(index, "no \"at\" instant");
    const auto at = foundation::Date::fromISO8601(item["at"].get<std::string>());
    if (!at) fail(index, "\"at\": not an ISO-8601 instant");
    // Both ends belong to the range: an event exactly at `from` or `to` is accepted.
    if (*at < from || to < *at) {
      fail(index, shown(item["at"]) + " is outside the simulated range");
    }
    // Reload here is only a placeholder: an item with no action at all is refused by the count
    // after the loop.
    StoreEvent event{*at, StoreEvent::Action::reload, {}, {}};
    std::size_t actions = 0;
    for (const auto& [name, value] : item.items()) {
      if (name == "at") continue;
      // Counted for each member but "at", so {"at", "write", "delete"} reaches two and is refused
      // below, as is a lone "at" with zero.
      ++actions;
      if (name == "write") {
        if (!value.is_object() || value.empty())
          fail(index, "\"write\": expected {\"key\": value}");
        event.action = StoreEvent::Action::write;
        // This json type keeps its members sorted by key, so writes are listed in key order and
        // not as the file has them.
        for (const auto& [key, stored] : value.items()) {
          if (key.empty()) fail(index, "\"write\": an empty key");
          event.writes.emplace_back(key, storedValue(index, key, stored));
        }
      } else if (name == "delete") {
        if (!value.is_array() || value.empty()) fail(index, "\"delete\": expected [\"key\", ...]");
        event.action = StoreEvent::Action::remove;
        for (const json& key : value) {
          if (!key.is_string() || key.get<std::string>().empty()) {
            fail(index, "\"delete\": keys are non-empty texts");
          }
          event.keys.push_back(key.get<std::string>());
        }
      } else if (name == "reload") {
        // Compared as JSON values, so false, 1 and "true" are all refused.
        if (value != true) fail(index, "\"reload\": expected true");
        event.action = StoreEvent::Action::reload;
      } else {
        fail(index, "unknown action " + foundation::quotedText(name) +
                        " (expected write, delete or reload)");
      }
    }
    if (actions != 1) fail(index, "expected one action: write, delete or reload");
    events.push_back(std::move(event));
  }
  // The sort must be stable: a write and a reload at the same instant keep the file's order, which
  // decides whether the write comes first.
  std::stable_sort(events.begin(), events.end(),
                   [](const StoreEvent& a, const StoreEvent& b) { return a.at < b.at; });
  return events;
}

}  // namespace host
