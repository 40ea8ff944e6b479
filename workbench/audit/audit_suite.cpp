/*
 * Builds the lists of values the audit combines into variants. The defaults come first, from the
 * bundle's own widgets and the supported devices; a suite file then replaces whole axes of them,
 * and an axis it leaves out keeps its defaults. The axes pass through one list reader, which takes
 * a function to read an item and another to name the value it stands for, so size limits and
 * duplicates are handled alike. The defaults must be made before the file is read, because the
 * file's store axes and named store values are looked up among them. The first bad key or value
 * ends the reading with an error.
 */
#include "workbench/audit/audit_suite.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>

#include "platform/foundation/quoted_text.hpp"
#include "platform/host/bundle_widgets.hpp"
#include "platform/host/errors.hpp"
#include "platform/host/world_settings.hpp"
#include "workbench/audit/json_file.hpp"
#include "workbench/output/json_text.hpp"

namespace host {
namespace {

using nlohmann::json;

// This order becomes the order of the default axis, after the home families.
constexpr std::array kPresentations{
    ActivityPresentation::lockScreen, ActivityPresentation::expanded,
    ActivityPresentation::compactLeading, ActivityPresentation::compactTrailing,
    ActivityPresentation::minimal};

// The timer's text changes length at 10:00, 1:00:00 and 10:00:00 and stops at 20:00:00; each
// side of those, the start, and a check-in an hour ahead (the timer shows zero).
constexpr std::array kElapsedTimes{-3600.0, 0.0, 59.0, 3600.0, 35999.0, 36000.0, 71999.0, 72000.0};
// Whole seconds up to a year either way: each has a name of its own, and a timer shows no more.
constexpr double kLongestElapsed = 366 * 86400.0;
// A suite lists a few values an axis; this bounds what one file multiplies into.
constexpr std::size_t kMostValues = 256;

// Kept in step by hand with the message for an unknown key and with the blocks of readAuditSuite;
// a key missing here is refused before its block is reached.
constexpr std::array kKeys{"presentations", "textSizes", "locales", "store",
                           "elapsedTimes",  "devices",   "schemes", "systemVersions"};

AuditLocale localeNamed(const std::string& name) {
  if (name == pseudoLocaleName) {
    // The locale itself is plain "ar"; only the name and the flag set this value apart from
    // ordinary Arabic.
    return {name, foundation::Locale::fromIdentifier("ar"), true};
  }
  // Relies on worldFrom filling in the locale whenever it is given a name and returns. When a
  // suite is read, a name it refuses comes back through setting as an error on the file's key.
  return {name, *worldFrom({.locale = name}).locale, false};
}

std::optional<AuditPresentation> presentationNamed(std::string_view name) {
  // Home families are tried first, and a match leaves the activity field at its default, which has
  // no meaning while family is set. An unknown name gives nullopt, so that the caller can word the
  // error.
  if (const auto family = homeFamilyNamed(name)) return AuditPresentation{*family};
  if (const auto presentation = activityPresentationNamed(name))
    return AuditPresentation{std::nullopt, *presentation};
  return std::nullopt;
}

// A list of one or more values, each read by `read(item, key)`, none given twice: two spellings of
// one value ("small" and "systemSmall", "17" and "17.0", 3720 and 3720.0) are told apart by
// `identity`, the name the audit's output gives the value.
template <class Value, class Read, class Identity>
std::vector<Value> readList(const std::filesystem::path& file, const json& list,
                            const std::string& key, Read&& read, Identity&& identity) {
  if (!list.is_array() || list.empty())
    badJsonFile(file, key, "must be a list of one or more values");
  // A list of 256 values passes and one of 257 is refused, before any item is read.
  if (list.size() > kMostValues)
    badJsonFile(file, key, "lists more than " + std::to_string(kMostValues) + " values");
  std::map<std::string, std::string> seen;  // each value's identity, as the file first gave it
  std::vector<Value> values;
  for (const json& item : list) {
    const std::string text = item.is_string() ? item.get<std::string>() : compactJson(item);
    // The item is read before it is compared, so identity sees only accepted values. It also means
    // that an object reaching the next line has a name that is text, since the readers refuse
    // every other object.
    values.push_back(read(item, text));
    const std::string shown =
        foundation::escapedText(item.is_object() ? item.value("name", text) : text);
    // emplace keeps the entry already there, so a clash still knows the first spelling: "small"
    // and then "systemSmall" is reported as systemSmall given twice, first as small.
    const auto [earlier, first] = seen.emplace(identity(values.back()), shown);
    if (!first) {
      badJsonFile(file, key,
                  shown + " is given twice" +
                      (earlier->second == shown ? "" : " (first as " + earlier->second + ")"));
    }
  }
  return values;
}

// The name an item must be, or a file error.
std::string nameIn(const std::filesystem::path& file, const std::string& key, const json& item) {
  if (!item.is_string()) badJsonFile(file, key, shownJson(item) + " is not a name");
  return item.get<std::string>();
}

// A store value the suite writes itself: {"name": ..., "entries": {"key": value or null}}.
widgetkit::StoreInputValue customValue(const std::filesystem::path& file, const std::string& key,
                                       const json& item) {
  // Unknown fields are refused first, so a misspelt "entries" is reported by its own name and not
  // as a missing one.
  for (const auto& [field, value] : item.items()) {
    if (field != "name" && field != "entries")
      badJsonFile(file, key,
                  "unknown key " + foundation::quotedText(field) + " (expected name and entries)");
  }
  const auto name = item.find("name");
  const auto entries = item.find("entries");
  if (name == item.end() || !name->is_string() || name->get<std::string>().empty())
    badJsonFile(file, key, "a value of its own needs a \"name\"");
  if (entries == item.end() || !entries->is_object() || entries->empty())
    badJsonFile(file, key + "." + name->get<std::string>(),
                "\"entries\" must be an object of one or more keys");
  widgetkit::StoreInputValue value{name->get<std::string>(), {}};
  for (const auto& [entryKey, stored] : entries->items()) {
    // The path an error names, down to the single entry: store, axis, value and key, joined by
    // dots.
    const std::string where = key + "." + value.name + "." + entryKey;
    // Stays empty for null, so the entry is passed on with its key and no value.
    std::optional<foundation::PropertyListValue> written;
    // The JSON spelling decides the stored type: 3 becomes an integer and 3.0 a real. This test is
    // true for unsigned numbers too, so the inner one picks out those too large for a signed
    // integer: 9223372036854775807 is stored as signed, 9223372036854775808 as unsigned.
    if (stored.is_number_integer()) {
      if (stored.is_number_unsigned() && stored.get<std::uint64_t>() > INT64_MAX) {
        written = foundation::PropertyListValue::unsignedInteger(stored.get<std::uint64_t>());
      } else {
        written = foundation::PropertyListValue::integer(stored.get<std::int64_t>());
      }
    } else if (stored.is_number_float()) {
      written = foundation::PropertyListValue::real(stored.get<double>());
    } else if (stored.is_string()) {
      written = foundation::PropertyListValue::string(stored.get<std::string>());
    } else if (stored.is_boolean()) {
      written = foundation::PropertyListValue::boolean(stored.get<bool>());
    } else if (!stored.is_null()) {
      badJsonFile(file, where, shownJson(stored) + " is not a number, text, true, false or null");
    }
    value.entries.emplace_back(entryKey, std::move(written));
  }
  return value;
}

// Takes the default axes and returns them with the values of each named axis replaced; the set of
// axes and their order stay as the widget gave them.
std::vector<widgetkit::StoreInputAxis> readStore(const std::filesystem::path& file,
                                                 const json& store,
                                                 std::vector<widgetkit::StoreInputAxis> axes) {
  if (!store.is_object()) badJsonFile(file, "store", "must be an object of the store's axes");
  std::string names;
  for (const auto& axis : axes) names += (names.empty() ? "" : ", ") + axis.name;
  for (const auto& [axisName, list] : store.items()) {
    const auto axis = std::find_if(axes.begin(), axes.end(),
                                   [&](const auto& known) { return known.name == axisName; });
    const std::string key = "store." + axisName;
    if (axis == axes.end()) {
      badJsonFile(file, "store",
                  "unknown axis " + foundation::quotedText(axisName) + " (expected " +
                      (names.empty() ? "none: the widget reads no store" : names) + ")");
    }
    // The axis's default values, among which a plain name in the list is looked up.
    const std::vector<widgetkit::StoreInputValue> known = axis->values;
    axis->values = readList<widgetkit::StoreInputValue>(
        file, list, key,
        [&](const json& item, const std::string&) {
          // An object is a value the suite defines itself, a name one of the defaults. Both are
          // compared by name, so an object named like a default clashes with it when the list
          // holds both. The file's order is kept, so the suite itself has to list these values
          // from least to most.
          if (item.is_object()) return customValue(file, key, item);
          const std::string name = nameIn(file, key, item);
          const auto found = std::find_if(known.begin(), known.end(),
                                          [&](const auto& value) { return value.name == name; });
          if (found == known.end()) {
            std::string expected;
            for (const auto& value : known) expected += (expected.empty() ? "" : ", ") + value.name;
            badJsonFile(file, key,
                        "unknown value " + shownJson(item) + " (expected " + expected +
                            ", or {\"name\": ..., \"entries\": {...}})");
          }
          return *found;
        },
        [](const widgetkit::StoreInputValue& value) { return value.name; });
  }
  return axes;
}

// Reads `item` as one world setting, through the one reading of settings.
template <class Read>
auto setting(const std::filesystem::path& file, const std::string& key, const json& item,
             Read&& read) {
  // Outside the try, so that its error, which names the key already, is not caught below and
  // wrapped again.
  const std::string name = nameIn(file, key, item);
  try {
    return read(name);
  } catch (const InputError& error) {
    badJsonFile(file, key, error.what());
  } catch (const std::invalid_argument& error) {
    badJsonFile(file, key, error.what());
  }
}

}  // namespace

std::string AuditPresentation::name() const {
  // family decides; the activity field is read only when there is none.
  return family ? std::string(ui::nameOf(*family)) : std::string(nameOf(activity));
}

std::string elapsedName(double seconds) {
  // The sign is taken off here and printed by itself, so -3600 gives "-1:00:00" and not a minus on
  // each part.
  const double whole = std::floor(std::abs(seconds));
  char text[64];
  // Each part is floored before printing because %.0f rounds: 35999 / 3600 is 9.9997, which would
  // print as 10. With the floors it gives "9:59:59", and 36000 gives "10:00:00".
  std::snprintf(text, sizeof text, "%s%.0f:%02.0f:%02.0f", seconds < 0 ? "-" : "",
                std::floor(whole / 3600), std::floor(std::fmod(whole, 3600) / 60),
                std::fmod(whole, 60));
  return text;
}

AuditAxes defaultAuditAxes(const std::vector<widgetkit::WidgetDescription>& widgets) {
  AuditAxes axes;
  // Only the first static widget counts. Without one the store axes stay empty and no home family
  // is added.
  if (const auto* home = firstWidget<widgetkit::StaticWidgetDescription>(widgets)) {
    for (const ui::WidgetFamily family : home->supportedFamilies) {
      // Keeps only the families that a suite can name as well.
      if (homeFamilyNamed(ui::nameOf(family))) axes.presentations.push_back({family});
    }
    axes.store = home->storeInputs.axes;
  }
  // An activity without stateRecordAt is left out, since its presentations are drawn from state
  // records.
  if (const auto* activity = firstWidget<widgetkit::ActivityWidgetDescription>(widgets);
      activity != nullptr && activity->stateRecordAt) {
    for (const ActivityPresentation presentation : kPresentations)
      axes.presentations.push_back({std::nullopt, presentation});
  }
  // Relies on the sizes being numbered without gaps from 0 up to accessibility5, smallest first; a
  // size added after accessibility5 would be missed.
  for (int size = 0; size <= static_cast<int>(ui::DynamicTypeSize::accessibility5); ++size)
    axes.textSizes.push_back(static_cast<ui::DynamicTypeSize>(size));
  for (const char* locale : {"ar", "en_US", pseudoLocaleName.data()})
    axes.locales.push_back(localeNamed(locale));
  axes.elapsedTimes.assign(kElapsedTimes.begin(), kElapsedTimes.end());
  // The default device goes first, as a shrunk case settles on the first. The loop skips it by
  // address, so it is not listed twice. The axis holds plain pointers and owns no device.
  axes.devices.push_back(&defaultDevice());
  for (const Device& device : supportedDevices()) {
    if (&device != &defaultDevice()) axes.devices.push_back(&device);
  }
  // The first value of these two lists is likewise the one a shrunk case ends on: light, and 17.0.
  axes.schemes = {ui::ColorScheme::light, ui::ColorScheme::dark};
  axes.systemVersions = {{17, 0, 0}, {16, 4, 0}};
  return axes;
}

AuditAxes readAuditSuite(const std::filesystem::path& file, AuditAxes axes) {
  const json document = readJsonFile(file);
  if (!document.is_object()) throw InputError(file.string() + ": must be a JSON object");
  // All keys are checked before any value is read, so a misspelt key is reported ahead of a bad
  // value.
  for (const auto& [key, value] : document.items()) {
    if (std::find(kKeys.begin(), kKeys.end(), key) == kKeys.end()) {
      badJsonFile(file, key,
                  "unknown key (expected presentations, textSizes, locales, store, elapsedTimes, "
                  "devices, schemes or systemVersions)");
    }
  }
  // Null means the key is absent and the default stays. A key given as JSON null still yields a
  // pointer, and its reader then refuses it. The pointers lead into document, which has to outlive
  // them.
  const auto list = [&](const char* key) -> const json* {
    const auto found = document.find(key);
    return found == document.end() ? nullptr : &*found;
  };
  if (const json* given = list("presentations")) {
    axes.presentations = readList<AuditPresentation>(
        file, *given, "presentations",
        [&](const json& item, const std::string&) {
          const auto presentation = presentationNamed(nameIn(file, "presentations", item));
          if (!presentation) {
            badJsonFile(file, "presentations",
                        "unknown presentation " + shownJson(item) +
                            " (expected systemSmall, systemMedium, " +
                            std::string(activityPresentationNames) + ")");
          }
          return *presentation;
        },
        [](const AuditPresentation& presentation) { return presentation.name(); });
  }
  if (const json* given = list("textSizes")) {
    axes.textSizes = readList<ui::DynamicTypeSize>(
        file, *given, "textSizes",
        [&](const json& item, const std::string&) {
          return setting(file, "textSizes", item, [](const std::string& name) {
            return worldFrom({.textSize = name}).textSize;
          });
        },
        [](ui::DynamicTypeSize size) { return std::string(ui::nameOf(size)); });
    // The file may list sizes in any order; the axis must run from smallest to largest, because
    // its first and last values are taken as its ends.
    std::sort(axes.textSizes.begin(), axes.textSizes.end());
  }
  if (const json* given = list("locales")) {
    axes.locales = readList<AuditLocale>(
        file, *given, "locales",
        [&](const json& item, const std::string&) {
          return setting(file, "locales", item, localeNamed);
        },
        [](const AuditLocale& locale) {
          // Without the prefix, "ar" and "ar-XA" would both be known as "ar", and a suite could
          // not hold the two together.
          return (locale.pseudo ? "pseudo " : "") + locale.locale.identifier();
        });
  }
  if (const json* given = list("store"))
    axes.store = readStore(file, *given, std::move(axes.store));
  if (const json* given = list("elapsedTimes")) {
    axes.elapsedTimes = readList<double>(
        file, *given, "elapsedTimes",
        [&](const json& item, const std::string& text) {
          // The type is tested first, because asking a JSON text for a double would throw the
          // library's own error instead of one naming the file. Both limits, 31622400 seconds
          // either way, are accepted; 3720.5 is not.
          if (!item.is_number() || std::abs(item.get<double>()) > kLongestElapsed ||
              std::floor(item.get<double>()) != item.get<double>()) {
            badJsonFile(file, "elapsedTimes",
                        text + " is not a whole number of seconds from -" +
                            std::to_string(static_cast<long long>(kLongestElapsed)) + " to " +
                            std::to_string(static_cast<long long>(kLongestElapsed)));
          }
          return item.get<double>();
        },
        // Whole seconds, so that -0.0 is 0.
        [](double seconds) { return std::to_string(static_cast<long long>(seconds)); });
    // Sorted for the same reason as the text sizes, with check-ins in the future first.
    std::sort(axes.elapsedTimes.begin(), axes.elapsedTimes.end());
  }
  // Not sorted: the device the file lists first is the one a shrunk case settles on, and the same
  // holds for the schemes and system versions below.
  if (const json* given = list("devices")) {
    axes.devices = readList<const Device*>(
        file, *given, "devices",
        [&](const json& item, const std::string&) {
          return setting(file, "devices", item, [](const std::string& name) {
            return worldFrom({.device = name}).device;
          });
        },
        [](const Device* device) { return std::string(device->name); });
  }
  if (const json* given = list("schemes")) {
    axes.schemes = readList<ui::ColorScheme>(
        file, *given, "schemes",
        [&](const json& item, const std::string&) {
          return setting(file, "schemes", item, [](const std::string& name) {
            return worldFrom({.scheme = name}).colorScheme;
          });
        },
        [](ui::ColorScheme scheme) { return std::to_string(static_cast<int>(scheme)); });
  }
  if (const json* given = list("systemVersions")) {
    axes.systemVersions = readList<foundation::OperatingSystemVersion>(
        file, *given, "systemVersions",
        [&](const json& item, const std::string&) {
          return setting(file, "systemVersions", item, [](const std::string& name) {
            return worldFrom({.os = name}).systemVersion;
          });
        },
        [](const foundation::OperatingSystemVersion& version) { return version.string(); });
  }
  return axes;
}

}  // namespace host
