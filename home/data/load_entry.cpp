/*
 * Turns the shared store into one entry, with a fallback for each value that cannot be read. Both
 * overloads run the same readEntry, one passing null and the other a record to fill; nothing in
 * that record feeds back into the entry, whose own lookups are made separately afterwards.
 */
#include "home/data/load_entry.hpp"

#include <optional>
#include <string>
#include <utility>

#include "platform/foundation/clock.hpp"

namespace toval {
namespace {

// `reading`, when given, is told what each step found; the steps are the same without it.
TovalEntry readEntry(EntryReading* reading) {
  const std::optional<foundation::UserDefaults> defaults = foundation::UserDefaults::open(
      storeSuiteName, reading != nullptr ? &reading->opening : nullptr);
  // No key is looked up on this path, so a given `reading` keeps `opened` false and its values
  // empty.
  if (!defaults) {
    return TovalEntry{.date = foundation::Clock::now(),
                      .leaveRemaining = std::nullopt,
                      .attState = std::string(noAttState),
                      .attTime = std::nullopt,
                      .signedOut = true};
  }
  if (reading != nullptr) {
    reading->opened = true;
    reading->leave = defaults->objectForKey(leaveKey);
    reading->attState = defaults->objectForKey(attStateKey);
    reading->attTime = defaults->objectForKey(attTimeKey);
    reading->unreadableKeys = defaults->forEachEntry(
        [&](const std::string& key, std::optional<foundation::PropertyListValue> value,
            foundation::PropertyListReader::Listed how) {
          if (value) {
            reading->entries.emplace(key, std::move(*value));
          } else {
            reading->unreadableValues.push_back(key);
            if (how == foundation::PropertyListReader::Listed::notDecoded) {
              ++reading->unlistedValues;
            }
          }
        });
  }

  // Any stored number that is whole and fits 64 bits; a text of digits is no integer.
  std::optional<std::int64_t> leaveRemaining;
  if (const auto stored = defaults->scalarForKey(leaveKey)) leaveRemaining = stored->wholeInt64();
  const bool leavePresent = leaveRemaining.has_value();

  std::string attState(noAttState);
  // Starts from the leave value alone; a state text can then only clear it. A store holding just
  // the time "08:02" thus gives state "none", that time and signedOut true.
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

}  // namespace

TovalEntry loadEntry() {
  return readEntry(nullptr);
}

TovalEntry loadEntry(EntryReading& reading) {
  // Clears what an earlier call left: readEntry appends to the lists, emplaces into the map and
  // increments a count, so a reused record would mix two readings.
  reading = EntryReading{};
  return readEntry(&reading);
}

}  // namespace toval
