#pragma once

// An absolute instant, independent of any calendar or time zone, and a closed range of instants.

#include <compare>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

class Date {
 public:
  // Seconds from 1970-01-01T00:00:00Z to the reference date 2001-01-01T00:00:00Z.
  static constexpr double timeIntervalBetween1970AndReferenceDate = 978307200.0;

  // No default constructor: on the phone `Date()` means now, which here is Clock::now().
  constexpr explicit Date(double secondsSinceReferenceDate)
      : secondsSinceReferenceDate_(secondsSinceReferenceDate) {}

  static constexpr Date fromTimeIntervalSince1970(double seconds) {
    return Date(seconds - timeIntervalBetween1970AndReferenceDate);
  }

  // `YYYY-MM-DDTHH:MM:SS[.f...](Z|+HH:MM|-HH:MM)`, the RFC 3339 profile ('t' and 'z' may be lower
  // case). Absent for anything else: out-of-range fields (no leap second 60, no hour 24), a day the
  // month does not have, missing or extra characters.
  static std::optional<Date> fromISO8601(std::string_view text);

  constexpr double timeIntervalSinceReferenceDate() const { return secondsSinceReferenceDate_; }
  constexpr double timeIntervalSince1970() const {
    return secondsSinceReferenceDate_ + timeIntervalBetween1970AndReferenceDate;
  }
  constexpr double timeIntervalSince(Date other) const {
    return secondsSinceReferenceDate_ - other.secondsSinceReferenceDate_;
  }
  constexpr Date addingTimeInterval(double seconds) const {
    return Date(secondsSinceReferenceDate_ + seconds);
  }

  // "YYYY-MM-DDTHH:MM:SS.mmmZ" in UTC, rounded to the nearest millisecond (exact ties to even, as
  // printf rounds). Years outside 0000...9999 get ISO 8601's expanded form ("+10000", "-0001").
  // Throws std::domain_error for a non-finite date or one more than 285 million years away.
  std::string iso8601String() const;

  friend constexpr auto operator<=>(Date, Date) = default;
  friend constexpr bool operator==(Date, Date) = default;

 private:
  double secondsSinceReferenceDate_;
};

// A closed range of instants, `lowerBound...upperBound`, as timer texts count across. A plain
// value: one with upperBound before lowerBound (or a NaN bound) contains no instant.
struct ClosedDateRange {
  Date lowerBound;
  Date upperBound;

  constexpr bool contains(Date date) const { return lowerBound <= date && date <= upperBound; }

  friend constexpr bool operator==(const ClosedDateRange&, const ClosedDateRange&) = default;
};

}  // namespace foundation

template <>
struct std::hash<foundation::Date> {
  // std::hash<double> maps 0.0 and -0.0 alike, which keeps the hash in step with ==.
  std::size_t operator()(foundation::Date date) const noexcept {
    return std::hash<double>{}(date.timeIntervalSinceReferenceDate());
  }
};
