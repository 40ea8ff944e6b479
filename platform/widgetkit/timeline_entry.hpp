#pragma once

// A timeline entry: a value with a `date` the host reads, describing its fields to the host through
// a static `fields` list:
//
//   struct Entry {
//     foundation::Date date;
//     std::optional<std::int64_t> count;
//     static constexpr auto fields = widgetkit::entryFields(widgetkit::field("date", &Entry::date),
//                                                           widgetkit::field("count",
//                                                           &Entry::count));
//   };
//
// The host reports the fields in that order; an absent optional is reported as null.

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "platform/foundation/date.hpp"
#include "platform/widgetkit/widget_configuration.hpp"

namespace widgetkit {

// How much an entry matters to the host, for entries that say so; none keeps the host's default.
struct TimelineEntryRelevance {
  double score = 0;
  double duration = 0;  // seconds; 0: until the next entry
  friend bool operator==(const TimelineEntryRelevance&, const TimelineEntryRelevance&) = default;
};

namespace detail {
template <class T>
inline constexpr bool isOptional = false;
template <class T>
inline constexpr bool isOptional<std::optional<T>> = true;

template <class T>
concept EntryFieldScalar = std::same_as<T, foundation::Date> || std::same_as<T, bool> ||
    std::same_as<T, std::int64_t> || std::same_as<T, double> || std::same_as<T, std::string>;

template <class T>
struct OptionalScalar : std::false_type {};
template <EntryFieldScalar T>
struct OptionalScalar<std::optional<T>> : std::true_type {};
}  // namespace detail

// The kinds a host can show: what EntryField::Value holds.
template <class T>
concept EntryFieldType = detail::EntryFieldScalar<T> || detail::OptionalScalar<T>::value;

template <class Entry, class Member>
struct Field {
  std::string_view name;
  Member Entry::*member;
};

template <class Entry, class Member>
constexpr Field<Entry, Member> field(std::string_view name, Member Entry::*member) {
  static_assert(EntryFieldType<Member>,
                "an entry field must be foundation::Date, bool, std::int64_t, double, std::string "
                "or a std::optional of one of them");
  return {name, member};
}

template <class Entry, class... Members>
class EntryFieldList {
 public:
  constexpr explicit EntryFieldList(Field<Entry, Members>... fields) : fields_(fields...) {}

  std::vector<EntryField> values(const Entry& entry) const {
    std::vector<EntryField> values;
    values.reserve(sizeof...(Members));
    std::apply([&](const auto&... fields) { (values.push_back(valueOf(entry, fields)), ...); },
               fields_);
    return values;
  }

 private:
  template <class Member>
  static EntryField valueOf(const Entry& entry, const Field<Entry, Member>& field) {
    const Member& value = entry.*(field.member);
    if constexpr (detail::isOptional<Member>) {
      if (!value) return {std::string(field.name), nullptr};
      return {std::string(field.name), *value};
    } else {
      return {std::string(field.name), value};
    }
  }

  std::tuple<Field<Entry, Members>...> fields_;
};

template <class Entry, class... Members>
constexpr EntryFieldList<Entry, Members...> entryFields(Field<Entry, Members>... fields) {
  return EntryFieldList<Entry, Members...>(fields...);
}

namespace detail {
template <class List, class Entry>
concept FieldListOf = requires(const List& list, const Entry& entry) {
  { list.values(entry) } -> std::same_as<std::vector<EntryField>>;
};
}  // namespace detail

template <class T>
concept TimelineEntry = std::copyable<T> && requires(const T& entry) {
  requires std::same_as<std::remove_cvref_t<decltype(entry.date)>, foundation::Date>;
  requires detail::FieldListOf<std::remove_cvref_t<decltype(T::fields)>, T>;
};

// The entry's fields as the host reports them.
template <TimelineEntry Entry>
std::vector<EntryField> fieldsOf(const Entry& entry) {
  return Entry::fields.values(entry);
}

}  // namespace widgetkit
