#pragma once

// The values a property list holds. Binary property lists store integers from -2^63 up to 2^64-1
// (the top half in 16-byte form), so an integer keeps one bit more than int64_t: -1 and 2^64-1 stay
// distinct, which the signed 64-bit integer rule depends on.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace foundation {

class PropertyListInteger {
 public:
  constexpr PropertyListInteger(std::int64_t value) : bits_(static_cast<std::uint64_t>(value)) {}
  static constexpr PropertyListInteger fromUnsigned(std::uint64_t value) {
    PropertyListInteger integer(0);
    integer.bits_ = value;
    integer.unsigned_ = value > static_cast<std::uint64_t>(INT64_MAX);
    return integer;
  }

  bool isNegative() const { return !unsigned_ && static_cast<std::int64_t>(bits_) < 0; }
  // nullopt from 2^63 up.
  std::optional<std::int64_t> asInt64() const;
  // nullopt for negatives.
  std::optional<std::uint64_t> asUInt64() const;
  double asDouble() const;
  std::string decimalText() const;

  friend bool operator==(const PropertyListInteger&, const PropertyListInteger&) = default;

 private:
  std::uint64_t bits_;
  // Set only above INT64_MAX, so every value has one representation.
  bool unsigned_ = false;
};

class PropertyListValue {
 public:
  using Integer = PropertyListInteger;
  struct Date {
    double secondsSinceReferenceDate = 0;  // since 2001-01-01T00:00:00Z

    // The form XML property lists store, "2024-05-01T08:02:00Z": whole seconds, UTC.
    static std::optional<Date> fromISO8601(std::string_view text);
    // Whole seconds (rounded down); nullopt outside the years 0001 to 9999.
    std::optional<std::string> iso8601() const;

    friend bool operator==(const Date&, const Date&) = default;
  };
  using Data = std::vector<std::uint8_t>;
  using Array = std::vector<PropertyListValue>;
  using Dictionary = std::map<std::string, PropertyListValue, std::less<>>;
  // Reals are `double`; strings hold UTF-8 text.
  using Storage = std::variant<Integer, double, bool, std::string, Date, Data, Array, Dictionary>;

  enum class Kind { integer, real, boolean, string, date, data, array, dictionary };

  // Named constructors: a plain constructor set would turn "text" into a boolean.
  static PropertyListValue integer(std::int64_t value) { return make<Integer>(value); }
  static PropertyListValue integer(Integer value) { return make<Integer>(value); }
  static PropertyListValue unsignedInteger(std::uint64_t value) {
    return make<Integer>(Integer::fromUnsigned(value));
  }
  static PropertyListValue real(double value) { return make<double>(value); }
  static PropertyListValue boolean(bool value) { return make<bool>(value); }
  static PropertyListValue string(std::string utf8) { return make<std::string>(std::move(utf8)); }
  static PropertyListValue date(double secondsSinceReferenceDate) {
    return make<Date>(Date{secondsSinceReferenceDate});
  }
  static PropertyListValue data(Data bytes) { return make<Data>(std::move(bytes)); }
  static PropertyListValue array(Array elements) { return make<Array>(std::move(elements)); }
  static PropertyListValue dictionary(Dictionary entries) {
    return make<Dictionary>(std::move(entries));
  }

  Kind kind() const { return static_cast<Kind>(storage_.index()); }
  const Storage& storage() const { return storage_; }
  template <class T>
  const T* getIf() const {
    return std::get_if<T>(&storage_);
  }

  // A stored number (integer or real) whose value is whole and fits int64_t: 3.0 gives 3; 2.5,
  // NaN, infinities, 2^63 and above, and every other kind give nothing.
  std::optional<std::int64_t> wholeInt64() const;

  friend bool operator==(const PropertyListValue&, const PropertyListValue&) = default;

 private:
  template <class T, class Argument>
  static PropertyListValue make(Argument&& argument) {
    return PropertyListValue(std::in_place_type<T>, std::forward<Argument>(argument));
  }
  template <class T, class Argument>
  PropertyListValue(std::in_place_type_t<T> kind, Argument&& argument)
      : storage_(kind, std::forward<Argument>(argument)) {}

  Storage storage_;
};

// Old-style property-list text, as the `defaults` tool prints: 12, 2.5, "in", <00ff>,
// ( 1, 2 ), { key = value; }. Dates print as seconds since the reference date.
std::ostream& operator<<(std::ostream& out, const PropertyListValue& value);

}  // namespace foundation
