#include "platform/foundation/date_formatting.hpp"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <stdexcept>
#include <tuple>

namespace foundation {
namespace {

// Skeletons rather than ICU's fixed short/medium styles: ICU's short date is "1/2/24" where the
// phone's numeric date is "1/2/2024". "j" is the locale's preferred hour (h with a day period in
// en_US and ar, H in fr).
const char* skeleton(DateStyle style) {
  switch (style) {
    case DateStyle::omitted:
      return "";
    case DateStyle::numeric:
      return "yMd";
    case DateStyle::abbreviated:
      return "yMMMd";
    case DateStyle::long_:
      return "yMMMMd";
    case DateStyle::complete:
      return "yMMMMEEEEd";
  }
  return "";
}

const char* skeleton(TimeStyle style) {
  switch (style) {
    case TimeStyle::omitted:
      return "";
    case TimeStyle::shortened:
      return "jmm";
    case TimeStyle::standard:
      return "jmmss";
    case TimeStyle::complete:
      return "jmmssz";
  }
  return "";
}

using FormatterKey = std::tuple<std::string, std::string, DateStyle, TimeStyle>;

// Threads sharing one ICU 72 date formatter race inside its number formatter (ThreadSanitizer
// shows it), so each formatter serves one thread at a time.
struct CachedFormatter {
  std::mutex mutex;
  std::unique_ptr<icu::DateFormat> format;
};

// Far more than a run uses (one locale and zone, a few styles); the bound only keeps a caller
// cycling through zones from growing the cache without end.
constexpr std::size_t kCacheCapacity = 64;

std::shared_mutex cacheMutex;
std::map<FormatterKey, std::shared_ptr<CachedFormatter>> cache;
std::atomic<std::uint64_t> formattersBuilt{0};

std::shared_ptr<CachedFormatter> buildFormatter(const FormatterKey& key) {
  const auto& [locale, zone, dateStyle, timeStyle] = key;
  const icu::UnicodeString pattern =
      icu::UnicodeString(skeleton(dateStyle)) + icu::UnicodeString(skeleton(timeStyle));
  UErrorCode status = U_ZERO_ERROR;
  auto formatter = std::make_shared<CachedFormatter>();
  formatter->format.reset(
      icu::DateFormat::createInstanceForSkeleton(pattern, icu::Locale(locale.c_str()), status));
  if (U_FAILURE(status) || !formatter->format) {
    throw std::runtime_error("ICU could not build a date formatter for locale \"" + locale +
                             "\": " + u_errorName(status));
  }
  formatter->format->adoptTimeZone(
      icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
  formattersBuilt.fetch_add(1, std::memory_order_relaxed);
  return formatter;
}

std::shared_ptr<CachedFormatter> formatterFor(const FormatterKey& key) {
  {
    const std::shared_lock lock(cacheMutex);
    if (const auto found = cache.find(key); found != cache.end()) return found->second;
  }
  // Built outside the lock: other threads keep formatting meanwhile. Two threads that miss at
  // once both build; the first to insert wins.
  auto built = buildFormatter(key);
  const std::unique_lock lock(cacheMutex);
  if (cache.size() >= kCacheCapacity && cache.find(key) == cache.end()) cache.clear();
  return cache.try_emplace(key, std::move(built)).first->second;
}

}  // namespace

std::string formatted(Date date, DateStyle dateStyle, TimeStyle timeStyle, const Locale& locale,
                      const TimeZone& zone) {
  if (dateStyle == DateStyle::omitted && timeStyle == TimeStyle::omitted) return {};
  const auto formatter =
      formatterFor(FormatterKey{locale.identifier(), zone.identifier(), dateStyle, timeStyle});
  const UDate milliseconds = date.timeIntervalSince1970() * 1000.0;
  icu::UnicodeString text;
  {
    const std::lock_guard lock(formatter->mutex);
    formatter->format->format(milliseconds, text);
  }
  std::string out;
  text.toUTF8String(out);
  return out;
}

std::string formatted(Date date, DateStyle dateStyle, TimeStyle timeStyle) {
  return formatted(date, dateStyle, timeStyle, Locale::current(), TimeZone::current());
}

std::uint64_t dateFormattersBuilt() {
  return formattersBuilt.load(std::memory_order_relaxed);
}

}  // namespace foundation
