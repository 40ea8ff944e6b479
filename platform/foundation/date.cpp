/*
 * Converts between ISO 8601 text and a Date, which holds seconds from 2001-01-01 as a double.
 * Parsing moves a Scanner left to right over the text, checks the fields, turns them into whole
 * seconds through the civil-day functions, and lets exactSeconds join the fraction in a single
 * rounding. Printing rounds to whole milliseconds first, then splits that integer with floorDiv
 * into day, second and millisecond. Between those roundings the work is in integers, so instants
 * before 1970 or 2001 take the same path as later ones.
 */
#include "platform/foundation/date.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/foundation/civil_date.hpp"

namespace foundation {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kReferenceDateSince1970 = 978307200;
// 9e15 s keeps the millisecond count (9e18) inside a signed 64-bit integer.
constexpr double kLargestFormattableSeconds = 9e15;

using civil::CivilDate;
using civil::civilFromDays;
using civil::daysFromCivil;
using civil::daysInMonth;

// Ties the constant to the calendar code: 11323 days of 86400 seconds.
static_assert(daysFromCivil(2001, 1, 1) * kSecondsPerDay == kReferenceDateSince1970);

// Reads a fixed number of ASCII digits; the parsers of <charconv> would also take a sign.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  // On failure the position stays put, but value may already hold some of the digits.
  bool digits(std::size_t count, unsigned& value) {
    // position_ never passes the end, so this unsigned subtraction cannot wrap.
    if (text_.size() - position_ < count) return false;
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const char c = text_[position_ + i];
      if (c < '0' || c > '9') return false;
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    position_ += count;
    return true;
  }

  bool literal(char c) { return oneOf(c, c); }

  bool oneOf(char a, char b) {
    if (atEnd() || (text_[position_] != a && text_[position_] != b)) return false;
    ++position_;
    return true;
  }

  std::string_view digitRun() {
    const std::size_t start = position_;
    while (!atEnd() && text_[position_] >= '0' && text_[position_] <= '9') ++position_;
    return text_.substr(start, position_ - start);
  }

  bool atEnd() const { return position_ == text_.size(); }
  char peek() const { return atEnd() ? '\0' : text_[position_]; }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

// wholeSeconds + 0.fraction, rounded once: the decimal text goes through from_chars whole, so a
// time like 1969-12-31T23:59:59.9Z is the double nearest -978307200.1, not a sum of two roundings.
double exactSeconds(std::int64_t wholeSeconds, std::string_view fraction) {
  // Dropping trailing zeros leaves a last digit of 1 to 9, which the ten's complement below needs:
  // 10 - 0 would not be one digit. An empty or all-zero fraction leaves just the whole seconds.
  const std::size_t lastNonZero = fraction.find_last_not_of('0');
  if (lastNonZero == std::string_view::npos) return static_cast<double>(wholeSeconds);
  fraction = fraction.substr(0, lastNonZero + 1);

  std::string decimal;
  if (wholeSeconds >= 0) {
    decimal = std::to_string(wholeSeconds) + "." + std::string(fraction);
  } else {
    // -(n - 0.f) = -((n - 1) + (1 - 0.f)); 1 - 0.f is the ten's complement of f's digits.
    std::string complement(fraction);
    // Every digit is taken from 9 and the last from 10, so 25 becomes 75. For
    // 1969-12-31T23:59:59.9Z, wholeSeconds is -978307201 and the fraction 9 becomes 1, giving
    // -978307200.1.
    for (std::size_t i = 0; i < complement.size(); ++i) {
      const int digit = complement[i] - '0';
      const bool last = i + 1 == complement.size();
      complement[i] = static_cast<char>('0' + (last ? 10 - digit : 9 - digit));
    }
    decimal = "-" + std::to_string(-wholeSeconds - 1) + "." + complement;
  }
  double value = 0;
  std::from_chars(decimal.data(), decimal.data() + decimal.size(), value);
  return value;
}

// Width is a minimum: longer values are written whole. Zeros go before a minus sign, so callers
// pass non-negative values.
void appendPadded(std::string& out, std::int64_t value, int width) {
  std::array<char, 24> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  const auto length = static_cast<int>(result.ptr - buffer.data());
  out.append(static_cast<std::size_t>(width > length ? width - length : 0), '0');
  out.append(buffer.data(), result.ptr);
}

// Rounds towards negative infinity where / rounds towards zero: floorDiv(-1, 1000) is -1, so a
// millisecond before 1970 is second -1 plus 999 ms, and remainders stay non-negative.
constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

}  // namespace

std::optional<Date> Date::fromISO8601(std::string_view text) {
  Scanner scan(text);
  unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!scan.digits(4, year) || !scan.literal('-') || !scan.digits(2, month) || !scan.literal('-') ||
      !scan.digits(2, day) || !scan.oneOf('T', 't') || !scan.digits(2, hour) ||
      !scan.literal(':') || !scan.digits(2, minute) || !scan.literal(':') ||
      !scan.digits(2, second)) {
    return std::nullopt;
  }
  // The month test must come before daysInMonth, which indexes its table with month - 1.
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 59) {
    return std::nullopt;
  }

  std::string_view fraction;
  if (scan.literal('.')) {
    fraction = scan.digitRun();
    if (fraction.empty()) return std::nullopt;
  }

  std::int64_t offsetSeconds = 0;
  if (!scan.oneOf('Z', 'z')) {
    // Read before oneOf steps past the sign, as oneOf does not tell which character matched.
    const char sign = scan.peek();
    unsigned offsetHours = 0, offsetMinutes = 0;
    if (!scan.oneOf('+', '-') || !scan.digits(2, offsetHours) || !scan.literal(':') ||
        !scan.digits(2, offsetMinutes) || offsetHours > 23 || offsetMinutes > 59) {
      return std::nullopt;
    }
    offsetSeconds =
        (sign == '-' ? -1 : 1) * static_cast<std::int64_t>(offsetHours * 3600 + offsetMinutes * 60);
  }
  if (!scan.atEnd()) return std::nullopt;

  // The offset is how far local time runs ahead of UTC, so it is subtracted: 12:00:00+03:00 is
  // 09:00:00Z.
  const std::int64_t secondsSince1970 = daysFromCivil(year, month, day) * kSecondsPerDay +
                                        hour * 3600 + minute * 60 + second - offsetSeconds;
  return Date(exactSeconds(secondsSince1970 - kReferenceDateSince1970, fraction));
}

std::string Date::iso8601String() const {
  const double seconds = secondsSinceReferenceDate_;
  // The limit also keeps the text within the buffer and the later shift to 1970 within 64 bits.
  if (!std::isfinite(seconds) || std::fabs(seconds) > kLargestFormattableSeconds) {
    throw std::domain_error("date " + std::to_string(seconds) +
                            " s from 2001-01-01 has no ISO 8601 form");
  }
  // Fixed notation with three decimals is the exactly rounded millisecond count, point aside.
  std::array<char, 40> buffer{};
  const auto printed = std::to_chars(buffer.data(), buffer.data() + buffer.size(), seconds,
                                     std::chars_format::fixed, 3);
  std::string digits(buffer.data(), printed.ptr);
  // The point is always fourth from the end, so "-0.500" becomes "-0500", which reads as -500 ms.
  digits.erase(digits.size() - 4, 1);
  std::int64_t milliseconds = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), milliseconds);

  const std::int64_t millisecondsSince1970 = milliseconds + kReferenceDateSince1970 * 1000;
  const std::int64_t secondsSince1970 = floorDiv(millisecondsSince1970, 1000);
  const std::int64_t days = floorDiv(secondsSince1970, kSecondsPerDay);
  const std::int64_t secondOfDay = secondsSince1970 - days * kSecondsPerDay;
  const CivilDate civil = civilFromDays(days);

  std::string out;
  out.reserve(32);
  if (civil.year < 0) {
    out += '-';
    appendPadded(out, -civil.year, 4);
  } else {
    if (civil.year > 9999) out += '+';
    appendPadded(out, civil.year, 4);
  }
  out += '-';
  appendPadded(out, civil.month, 2);
  out += '-';
  appendPadded(out, civil.day, 2);
  out += 'T';
  appendPadded(out, secondOfDay / 3600, 2);
  out += ':';
  appendPadded(out, secondOfDay / 60 % 60, 2);
  out += ':';
  appendPadded(out, secondOfDay % 60, 2);
  out += '.';
  appendPadded(out, millisecondsSince1970 - secondsSince1970 * 1000, 3);
  out += 'Z';
  return out;
}

}  // namespace foundation
