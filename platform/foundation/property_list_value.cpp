/*
 * Prints property-list values as text, reads and writes their dates, and narrows stored numbers to
 * plain C++ types. Printing enters at operator<<, and writeValue picks a form by kind and calls
 * itself for the elements of arrays and dictionaries. Dates pass between ISO text and seconds from
 * the reference date by way of a day count, and printing uses the same ISO text.
 */
#include "platform/foundation/property_list_value.hpp"

#include <charconv>
#include <cmath>
#include <ostream>
#include <string_view>

#include "platform/foundation/civil_date.hpp"

namespace foundation {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// 2001-01-01 counted in days from 1970-01-01.
constexpr std::int64_t kReferenceDateDays = 11323;

using civil::CivilDate;
using civil::civilFromDays;
using civil::daysFromCivil;
using civil::daysInMonth;

// Exactly `width` ASCII digits.
std::optional<unsigned> digits(std::string_view text, std::size_t at, std::size_t width) {
  // The loop indexes without a bounds check, so the caller must know that at + width lies within
  // the text. Signs and spaces are refused like letters; "05" gives 5.
  unsigned value = 0;
  for (std::size_t i = at; i < at + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(text[i] - '0');
  }
  return value;
}

// Needs a value below 100: 7 gives "07", but 100 would make the first character ':'.
void appendTwoDigits(std::string& out, unsigned value) {
  out.push_back(static_cast<char>('0' + value / 10));
  out.push_back(static_cast<char>('0' + value % 10));
}

// NSNumber's "%0.16g", without the C locale's decimal separator.
void writeReal(std::ostream& out, double value) {
  // Sixteen significant digits with sign, point and exponent stay well under 64 characters, so the
  // conversion cannot run out of room. 0.1 + 0.2 prints as 0.3, its difference lying in the
  // seventeenth digit.
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 16);
  out.write(buffer, result.ptr - buffer);
}

// Bytes of non-ASCII characters fall in none of the ranges, so such text is quoted too.
bool needsQuotes(std::string_view text) {
  if (text.empty()) return true;
  for (const char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '_' || c == '$' || c == ':' || c == '.' || c == '/' || c == '-';
    if (!plain) return true;
  }
  return false;
}

void writeText(std::ostream& out, std::string_view text) {
  if (!needsQuotes(text)) {
    out << text;
    return;
  }
  out << '"';
  for (const char c : text) {
    switch (c) {
      case '"':
        out << "\\\"";
        break;
      case '\\':
        out << "\\\\";
        break;
      case '\n':
        out << "\\n";
        break;
      case '\t':
        out << "\\t";
        break;
      default:
        out << c;
    }
  }
  out << '"';
}

void writeIndent(std::ostream& out, int depth) {
  for (int i = 0; i < depth; ++i) out << "    ";
}

// The caller has already written the indent or "key = " before the value, so only inner lines and
// the closing bracket are indented here.
void writeValue(std::ostream& out, const PropertyListValue& value, int depth) {
  constexpr char kHex[] = "0123456789abcdef";
  switch (value.kind()) {
    case PropertyListValue::Kind::integer:
      out << value.getIf<PropertyListValue::Integer>()->decimalText();
      break;
    case PropertyListValue::Kind::real:
      writeReal(out, *value.getIf<double>());
      break;
    case PropertyListValue::Kind::boolean:
      out << (*value.getIf<bool>() ? '1' : '0');
      break;
    case PropertyListValue::Kind::string:
      writeText(out, *value.getIf<std::string>());
      break;
    case PropertyListValue::Kind::date: {
      const auto& date = *value.getIf<PropertyListValue::Date>();
      // NaN, infinities and years outside 0001 to 9999 have no ISO text and print as their number
      // of seconds.
      if (auto text = date.iso8601()) {
        out << *text;
      } else {
        writeReal(out, date.secondsSinceReferenceDate);
      }
      break;
    }
    case PropertyListValue::Kind::data:
      out << '<';
      for (const std::uint8_t byte : *value.getIf<PropertyListValue::Data>()) {
        out << kHex[byte >> 4] << kHex[byte & 0xF];
      }
      out << '>';
      break;
    case PropertyListValue::Kind::array: {
      const auto& array = *value.getIf<PropertyListValue::Array>();
      out << "(\n";
      for (std::size_t i = 0; i < array.size(); ++i) {
        writeIndent(out, depth + 1);
        writeValue(out, array[i], depth + 1);
        out << (i + 1 < array.size() ? ",\n" : "\n");
      }
      writeIndent(out, depth);
      out << ')';
      break;
    }
    case PropertyListValue::Kind::dictionary:
      out << "{\n";
      for (const auto& [key, element] : *value.getIf<PropertyListValue::Dictionary>()) {
        writeIndent(out, depth + 1);
        writeText(out, key);
        out << " = ";
        writeValue(out, element, depth + 1);
        out << ";\n";
      }
      writeIndent(out, depth);
      out << '}';
      break;
  }
}

}  // namespace

std::optional<std::int64_t> PropertyListInteger::asInt64() const {
  if (unsigned_) return std::nullopt;
  return static_cast<std::int64_t>(bits_);
}

std::optional<std::uint64_t> PropertyListInteger::asUInt64() const {
  if (isNegative()) return std::nullopt;
  return bits_;
}

// The bits of -1 read as unsigned would give about 1.8e19, so the sign is restored before
// converting. Magnitudes above 2^53 may be rounded.
double PropertyListInteger::asDouble() const {
  return unsigned_ ? static_cast<double>(bits_)
                   : static_cast<double>(static_cast<std::int64_t>(bits_));
}

std::string PropertyListInteger::decimalText() const {
  return unsigned_ ? std::to_string(bits_) : std::to_string(static_cast<std::int64_t>(bits_));
}

std::optional<PropertyListValue::Date> PropertyListValue::Date::fromISO8601(std::string_view text) {
  // YYYY-MM-DDTHH:MM:SSZ
  if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':' || text[19] != 'Z') {
    return std::nullopt;
  }
  // The length check above keeps these fixed positions inside the text, as digits requires.
  const auto year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2),
             hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month) || *hour > 23 ||
      *minute > 59 || *second > 59) {
    return std::nullopt;
  }
  // Times before the reference date come out negative: 2000-12-31T23:59:59Z is day -1, so -86400 +
  // 86399 = -1.
  const std::int64_t days = daysFromCivil(*year, *month, *day) - kReferenceDateDays;
  const std::int64_t seconds = days * kSecondsPerDay + *hour * 3600 + *minute * 60 + *second;
  return Date{static_cast<double>(seconds)};
}

std::optional<std::string> PropertyListValue::Date::iso8601() const {
  // 0001-01-01 and 10000-01-01 from the reference date, in seconds.
  constexpr double kEarliest = -63113904000.0;
  constexpr double kEnd = 252423993600.0;
  // Rounding down, where a plain cast would go toward zero, puts -0.5 in the second before the
  // reference date.
  const double whole = std::floor(secondsSinceReferenceDate);
  // Written as a negation so that NaN, which fails both comparisons, is refused. The range must
  // hold before the cast below, which is undefined for doubles that int64_t cannot hold.
  if (!(whole >= kEarliest && whole < kEnd)) return std::nullopt;
  const auto seconds = static_cast<std::int64_t>(whole);
  std::int64_t days = seconds / kSecondsPerDay;
  std::int64_t inDay = seconds % kSecondsPerDay;
  // Division truncates toward zero, so -1 second gives day 0 and remainder -1. The adjustment
  // makes that day -1 and 86399, or 23:59:59 on the previous day.
  if (inDay < 0) {
    inDay += kSecondsPerDay;
    --days;
  }
  const CivilDate civil = civilFromDays(days + kReferenceDateDays);
  std::string out = std::to_string(civil.year);
  // The range check leaves a year of one to four digits, so the subtraction cannot wrap; year 5
  // becomes "0005".
  out.insert(0, 4 - out.size(), '0');
  out.push_back('-');
  appendTwoDigits(out, civil.month);
  out.push_back('-');
  appendTwoDigits(out, civil.day);
  out.push_back('T');
  appendTwoDigits(out, static_cast<unsigned>(inDay / 3600));
  out.push_back(':');
  appendTwoDigits(out, static_cast<unsigned>(inDay / 60 % 60));
  out.push_back(':');
  appendTwoDigits(out, static_cast<unsigned>(inDay % 60));
  out.push_back('Z');
  return out;
}

std::optional<std::int64_t> PropertyListValue::wholeInt64() const {
  if (const auto* integer = getIf<Integer>()) return integer->asInt64();
  if (const auto* real = getIf<double>()) {
    // -2^63 is a double exactly; 2^63 is the first whole double past INT64_MAX.
    constexpr double kLowest = -9223372036854775808.0;
    constexpr double kPastHighest = 9223372036854775808.0;
    // Both bounds are tested before the cast, which would be undefined outside them. The upper one
    // is strict because INT64_MAX itself has no exact double.
    if (std::isfinite(*real) && std::trunc(*real) == *real && *real >= kLowest &&
        *real < kPastHighest) {
      return static_cast<std::int64_t>(*real);
    }
  }
  return std::nullopt;
}

std::ostream& operator<<(std::ostream& out, const PropertyListValue& value) {
  writeValue(out, value, 0);
  return out;
}

}  // namespace foundation
