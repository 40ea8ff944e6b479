#pragma once

// The Live Activity's attributes and state, as the host app writes them and the Live Activity host
// hands them to the extension.

#include <cstddef>
#include <functional>
#include <string_view>

#include "platform/foundation/date.hpp"
#include "platform/foundation/keyed_record.hpp"

namespace toval {

// No fields: nothing is fixed for the life of an activity beyond its type.
struct TovalAttendanceAttributes {
  struct ContentState {
    static constexpr std::string_view checkInDateKey = "checkInDate";

    foundation::Date checkInDate;

    // One keyed record holding the date under "checkInDate"; the writer's failure passes unchanged.
    void encode(foundation::KeyedEncodingContainer& container) const;
    // Throws the reader's foundation::DecodingError unchanged when "checkInDate" is missing or no
    // date.
    static ContentState decode(const foundation::KeyedDecodingContainer& container);

    // The same instant, and nothing else.
    friend bool operator==(const ContentState&, const ContentState&) = default;
  };

  // An empty keyed record.
  void encode(foundation::KeyedEncodingContainer& container) const;
  // Reads nothing, so any input, a record or not, is accepted.
  static TovalAttendanceAttributes decode(const foundation::JSONDecoder& decoder,
                                          std::string_view record);
};

}  // namespace toval

template <>
struct std::hash<toval::TovalAttendanceAttributes::ContentState> {
  std::size_t operator()(
      const toval::TovalAttendanceAttributes::ContentState& state) const noexcept {
    return std::hash<foundation::Date>{}(state.checkInDate);
  }
};
