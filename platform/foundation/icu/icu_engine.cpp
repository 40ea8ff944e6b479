#include "platform/foundation/icu/icu_engine.hpp"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/uclean.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>
#include <unicode/uversion.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <stdexcept>
#include <string_view>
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

icu::UnicodeString fromUTF8(std::string_view text) {
  return icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUTF8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// ICU answers a zone it does not know with a GMT zone named "Etc/Unknown".
std::unique_ptr<icu::TimeZone> zoneIfKnown(std::string_view identifier,
                                           const icu::UnicodeString& unknown) {
  if (identifier.empty() || identifier.find('\0') != std::string_view::npos) return nullptr;
  const icu::UnicodeString requested = fromUTF8(identifier);
  if (requested == unknown) return nullptr;
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(requested));
  icu::UnicodeString resolved;
  zone->getID(resolved);
  if (resolved == unknown) return nullptr;
  return zone;
}

icu::UnicodeString unknownZoneIdentifier() {
  icu::UnicodeString unknown;
  icu::TimeZone::getUnknown().getID(unknown);
  return unknown;
}

// ICU reads nearly any text as a locale id and makes a language of it ("en US" has the language
// "en us"), so a locale is one ICU knows when its language has a name in ICU's English data:
// ICU answers a code it has no name for with the code itself.
std::optional<LocaleName> localeIfKnown(std::string_view identifier) {
  // ICU reads ids in its invariant characters only, and other bytes as if they were Latin-1.
  const auto invariant = [](char c) { return c > ' ' && c < '\x7f'; };
  if (identifier.empty() || identifier.size() >= ULOC_FULLNAME_CAPACITY ||
      !std::all_of(identifier.begin(), identifier.end(), invariant)) {
    return std::nullopt;
  }
  const std::string text(identifier);
  UErrorCode status = U_ZERO_ERROR;
  // A dash without keywords is a BCP 47 tag, whose extensions and legacy forms only ICU's tag
  // parser reads ("ar-SA-u-nu-latn", "art-lojban"); anything else is an ICU id.
  const bool languageTag =
      text.find('-') != std::string::npos && text.find('@') == std::string::npos;
  icu::Locale locale =
      languageTag ? icu::Locale::forLanguageTag(text, status) : icu::Locale(text.c_str());
  if (U_SUCCESS(status) && !locale.isBogus()) locale.canonicalize(status);
  if (U_FAILURE(status) || locale.isBogus()) return std::nullopt;
  const std::string language = locale.getLanguage();
  if (language.empty()) return std::nullopt;
  icu::UnicodeString englishName;
  locale.getDisplayLanguage(icu::Locale::getEnglish(), englishName);
  if (toUTF8(englishName) == language) return std::nullopt;
  return LocaleName{locale.getName(), language};
}

class ICUEngine final : public InternationalizationEngine {
 public:
  std::string format(Date date, DateStyle dateStyle, TimeStyle timeStyle,
                     const std::string& localeIdentifier,
                     const std::string& zoneIdentifier) override {
    const auto formatter =
        formatterFor(FormatterKey{localeIdentifier, zoneIdentifier, dateStyle, timeStyle});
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

  std::uint64_t formattersBuilt() const override {
    return formattersBuilt_.load(std::memory_order_relaxed);
  }

  std::string defaultLocaleIdentifier() override { return icu::Locale::getDefault().getName(); }

  std::string version() override {
    UVersionInfo info;
    u_getVersion(info);
    char text[U_MAX_VERSION_STRING_LENGTH];
    u_versionToString(info, text);
    return text;
  }

  std::optional<LocaleName> knownLocale(std::string_view identifier) override {
    return localeIfKnown(identifier);
  }

  std::optional<std::string> knownTimeZone(std::string_view identifier) override {
    const auto zone = zoneIfKnown(identifier, unknownZone_);
    if (!zone) return std::nullopt;
    icu::UnicodeString resolved;
    zone->getID(resolved);
    return toUTF8(resolved);
  }

 private:
  std::shared_ptr<CachedFormatter> buildFormatter(const FormatterKey& key) {
    const auto& [locale, zone, dateStyle, timeStyle] = key;
    auto timeZone = zoneIfKnown(zone, unknownZone_);
    if (!timeZone) throw std::invalid_argument("ICU knows no time zone \"" + zone + "\"");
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
    formatter->format->adoptTimeZone(timeZone.release());
    formattersBuilt_.fetch_add(1, std::memory_order_relaxed);
    return formatter;
  }

  std::shared_ptr<CachedFormatter> formatterFor(const FormatterKey& key) {
    {
      const std::shared_lock lock(cacheMutex_);
      if (const auto found = cache_.find(key); found != cache_.end()) return found->second;
    }
    // Built outside the lock: other threads keep formatting meanwhile. Two threads that miss at
    // once both build; the first to insert wins.
    auto built = buildFormatter(key);
    const std::unique_lock lock(cacheMutex_);
    if (cache_.size() >= kCacheCapacity && cache_.find(key) == cache_.end()) cache_.clear();
    return cache_.try_emplace(key, std::move(built)).first->second;
  }

  std::shared_mutex cacheMutex_;
  std::map<FormatterKey, std::shared_ptr<CachedFormatter>> cache_;
  std::atomic<std::uint64_t> formattersBuilt_{0};
  // Read once while the engine is built: ICU sets up its unknown zone on first use behind its own
  // once-only guard, which ThreadSanitizer cannot see, so threads asking for it at once show as a
  // race. The engine's construction is ordered before every use.
  const icu::UnicodeString unknownZone_ = unknownZoneIdentifier();
};

}  // namespace

InternationalizationEngine& icuEngine() {
  static ICUEngine engine;
  return engine;
}

}  // namespace foundation
