#pragma once

// The inputs a widget reads from its app group's shared store, as tools that search them need
// them: each axis a list of the stored values that change what the widget shows, the values a
// tool writes for them, and their order. A point of the axes is one store: for each axis, the
// entries of its value there.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/property_list_value.hpp"

namespace widgetkit {

struct StoreInputValue {
  std::string name;  // for people: "0", "four digits", "at work, longest time"
  // The keys the value sets, each with what to store; a key without a value is left out of the
  // store, as it is when the app never wrote it.
  std::vector<std::pair<std::string, std::optional<foundation::PropertyListValue>>> entries;

  friend bool operator==(const StoreInputValue&, const StoreInputValue&) = default;
};

struct StoreInputAxis {
  std::string name;  // "leave", "attendance"
  // From the value that shows the least to the one that shows the most: a tool that shrinks a
  // failing case moves each axis towards its first value, and the first and last are its ends.
  std::vector<StoreInputValue> values;

  friend bool operator==(const StoreInputAxis&, const StoreInputAxis&) = default;
};

struct StoreInputs {
  std::string suiteName;  // the app group whose store the widget reads; empty: none
  // In the order a tool shrinks them.
  std::vector<StoreInputAxis> axes;

  friend bool operator==(const StoreInputs&, const StoreInputs&) = default;
};

}  // namespace widgetkit
