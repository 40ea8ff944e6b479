#pragma once

// ActivityAttributes: what a Live Activity's attributes type must offer so the host can carry it
// and its changing ContentState between the host app and the extension as keyed records.

#include <concepts>
#include <cstddef>
#include <functional>
#include <string_view>

#include "platform/foundation/keyed_record.hpp"

namespace activitykit {

// A state: compared and hashed (the host tells updates apart by them), written into a keyed record
// and read back from one.
template <class State>
concept ActivityContentState = std::equality_comparable<State> && std::copy_constructible<State> &&
    requires(const State& state, foundation::KeyedEncodingContainer& writer,
             const foundation::KeyedDecodingContainer& reader) {
  { std::hash<State>{}(state) } -> std::convertible_to<std::size_t>;
  state.encode(writer);
  { State::decode(reader) } -> std::same_as<State>;
};

// The attributes write themselves into a keyed record; they read themselves from the record's bytes
// through the decoder, so a type without fields can accept any input without opening it.
template <class Attributes>
concept ActivityAttributes = std::copy_constructible<Attributes> && requires {
  typename Attributes::ContentState;
} && ActivityContentState<typename Attributes::ContentState> &&
    requires(const Attributes& attributes, foundation::KeyedEncodingContainer& writer,
             const foundation::JSONDecoder& decoder, std::string_view record) {
  attributes.encode(writer);
  { Attributes::decode(decoder, record) } -> std::same_as<Attributes>;
};

}  // namespace activitykit
