/*
 * Lays out the snapshots a gate run draws, as the product of stores, families, schemes, versions,
 * devices, locales, text sizes and elapsed times. readSuiteFile() reads the axes from JSON; an
 * axis left out stays empty and falls back to a default or to the world's own value. makeSuite()
 * fixes the instant, refuses a suite that is too large, crosses the axes into points and lets each
 * add function append its snapshots, then checks that names are unique. Nothing is drawn here
 * until drawSnapshot() calls a snapshot's closure, which refers to the widget descriptions and
 * needs them alive.
 */
#include "workbench/gate/suite.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/foundation/clock.hpp"
#include "platform/foundation/quoted_text.hpp"
#include "platform/host/bundle_widgets.hpp"
#include "platform/host/errors.hpp"
#include "platform/host/world_settings.hpp"
#include "workbench/output/json_text.hpp"
#include "workbench/time/bounded_file.hpp"
#include "workbench/time/checked_json.hpp"
#include "workbench/time/sweep.hpp"

namespace host {
namespace {

using nlohmann::json;

// These defaults stand in for axes the suite file does not name. Device, locale and text size have
// none here, because they fall back to the one the world has.
constexpr std::array kSchemes{ui::ColorScheme::light, ui::ColorScheme::dark};
constexpr std::array kVersions{foundation::OperatingSystemVersion{16, 4, 0},
                               foundation::OperatingSystemVersion{17, 0, 0}};
// In seconds; in snapshot names they read 0h00m, 1h02m, 8h30m and 21h00m.
constexpr std::array kElapsedTimes{0.0, 3720.0, 8.5 * 3600, 21 * 3600.0};
// Not an axis a suite file can narrow. Forms other than the lock screen are skipped for devices
// without a Dynamic Island.
constexpr std::array kPresentations{
    ActivityPresentation::lockScreen, ActivityPresentation::expanded,
    ActivityPresentation::compactLeading, ActivityPresentation::compactTrailing,
    ActivityPresentation::minimal};

std::string_view schemeName(ui::ColorScheme scheme) {
  return scheme == ui::ColorScheme::dark ? "dark" : "light";
}

// "1h02m", with the seconds when there are any ("0h00m30s"): one label per whole second.
std::string elapsedLabel(double seconds) {
  // Drops a fraction of a second, so two times within one second share a label. Hours are neither
  // padded nor wrapped at a day: 3720 gives 1h02m and 90000 gives 25h00m.
  const auto whole = static_cast<long long>(seconds);
  const long long minutes = whole / 60;
  std::ostringstream label;
  label << minutes / 60 << "h" << (minutes % 60 < 10 ? "0" : "") << minutes % 60 << "m";
  if (whole % 60 != 0) label << (whole % 60 < 10 ? "0" : "") << whole % 60 << "s";
  return label.str();
}

// The longest name whose every file fits the file system's 255 bytes: a report's
// "NAME.reference.png" (14 more) behind the dot, process number and attempt of its temporary name
// (13 more, atomic_file.cpp).
constexpr std::size_t kLongestName = 255 - 14 - 13;

// `name` when it fits, else its start and end around a hash of the whole of it, so that names cut
// alike stay apart and a name is the same in every run. Names are ASCII (fileNamePart), so a cut
// splits no character.
std::string fittedName(std::string name) {
  if (name.size() <= kLongestName) return name;
  // Each byte is mixed in by xor and then a multiplication, which is meant to wrap at 64 bits;
  // unsigned arithmetic makes that well defined.
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const char c : name) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  // Sixteen hex digits and the terminating zero. The format pads with zeros, so the hash takes the
  // same room in each cut name.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  // The end holds the family, scheme and version (or presentation, time and scheme).
  constexpr std::size_t kEnd = 64;
  // The two dashes and 16 digits leave 228 - 64 - 2 - 16 = 146 characters for the start, so a cut
  // name is exactly kLongestName long: 146 + 1 + 16 + 1 + 64 = 228.
  constexpr std::size_t kStart = kLongestName - kEnd - 2 - 16;
  return name.substr(0, kStart) + "-" + hex + "-" + name.substr(name.size() - kEnd);
}

// The world of one point of the axes, with its locale's string table.
struct AxisPoint {
  HostWorld world;
  std::string nameSuffix;  // "-iphone-13-mini-en_US-large" for the axes the suite file names
  std::string label;       // "iphone-13-mini, en_US, large", or empty
};

// Crosses devices, locales and text sizes, in that order of nesting. An axis that is not named
// contributes the world's single value and no part of the name, so there is always at least one
// point. Two devices and three locales give six points, each named by device and locale.
std::vector<AxisPoint> axisPoints(const HostWorld& world, const std::optional<SuiteAxes>& axes) {
  const std::vector<const Device*> devices =
      axes && !axes->devices.empty() ? axes->devices : std::vector{world.device};
  // Optional because the world may have no locale set; that absence is carried into the point as
  // it is.
  std::vector<std::optional<foundation::Locale>> locales;
  if (axes && !axes->locales.empty()) {
    locales.assign(axes->locales.begin(), axes->locales.end());
  } else {
    locales.push_back(world.locale);
  }
  const std::vector<ui::DynamicTypeSize> textSizes =
      axes && !axes->textSizes.empty() ? axes->textSizes : std::vector{world.textSize};

  // One table per locale identifier, shared by the points of that locale, so further devices and
  // text sizes do not load it again.
  std::map<std::string, std::shared_ptr<const ui::StringTable>> tables;
  std::vector<AxisPoint> points;
  for (const Device* device : devices) {
    for (const auto& locale : locales) {
      for (const ui::DynamicTypeSize textSize : textSizes) {
        // Starts as a copy of the whole world, so the settings that are no axis here, such as the
        // instant and the store, carry over.
        AxisPoint point{world, "", ""};
        point.world.device = device;
        point.world.textSize = textSize;
        // Extends suffix and label together, so the order of the calls below fixes the order of
        // the parts in both.
        const auto name = [&](std::string part) {
          point.nameSuffix += "-" + part;
          point.label += (point.label.empty() ? "" : ", ") + part;
        };
        if (axes && !axes->devices.empty()) name(std::string(device->name));
        if (axes && !axes->locales.empty()) {
          // The locale has a value in this branch, since the list was filled from the suite file.
          // The string table has to change with it, or the texts would stay in the world's own
          // language.
          point.world.locale = locale;
          const std::string& identifier = locale->identifier();
          auto& table = tables[identifier];
          if (!table) table = ui::loadStringTable(stringsBundle(), identifier);
          point.world.stringTable = table;
          // Keeps the underscore, so en_US stays readable instead of becoming en_5FUS.
          name(fileNamePart(identifier, "_"));
        }
        if (axes && !axes->textSizes.empty()) name(std::string(ui::nameOf(textSize)));
        points.push_back(std::move(point));
      }
    }
  }
  return points;
}

// What the axes make before any sweep, counted before anything is made: axes that multiply
// (200,000 elapsed times made 2,000,008 snapshots; a file within its bound still asks for
// millions) are refused before they take memory.
double plannedSnapshots(const std::vector<widgetkit::WidgetDescription>& widgets,
                        const HostWorld& world, std::size_t scenarios,
                        const std::optional<SuiteAxes>& axes) {
  // The size of the named axis, or else the given default. Doubles are used throughout, because a
  // product of large lists loses precision there at worst, where an integer could wrap round to a
  // small number and pass the limit.
  const auto length = [&](auto member, std::size_t otherwise) {
    return static_cast<double>(axes && !((*axes).*member).empty() ? ((*axes).*member).size()
                                                                  : otherwise);
  };
  const double schemes = length(&SuiteAxes::schemes, kSchemes.size());
  const double perLocaleAndSize = length(&SuiteAxes::locales, 1) * length(&SuiteAxes::textSizes, 1);
  double home = 0;
  if (const auto* widget = firstWidget<widgetkit::StaticWidgetDescription>(widgets)) {
    // The 1 is the run's own store beside the scenarios. With one scenario, three families and the
    // default two schemes and two versions this is 2 * 3 * 2 * 2 = 24.
    home = static_cast<double>(scenarios + 1) *
           static_cast<double>(widget->supportedFamilies.size()) * schemes *
           length(&SuiteAxes::systemVersions, kVersions.size());
  }
  const auto* activity = firstWidget<widgetkit::ActivityWidgetDescription>(widgets);
  const bool activities = activity != nullptr && activity->stateRecordAt;
  const std::vector<const Device*> devices =
      axes && !axes->devices.empty() ? axes->devices : std::vector{world.device};
  double planned = 0;
  for (const Device* device : devices) {
    // The devices are summed and not multiplied because they differ here: an island device has
    // five presentations, another only the lock screen. With the default four times and two
    // schemes that makes 40 activity snapshots or 8.
    const double presentations = !activities ? 0
                                 : device->dynamicIsland
                                     ? static_cast<double>(kPresentations.size())
                                     : 1;
    planned +=
        perLocaleAndSize *
        (home + presentations * length(&SuiteAxes::elapsedTimes, kElapsedTimes.size()) * schemes);
  }
  return planned;
}

// `planned` when it is known (it is not while a sweep's frames are found).
[[noreturn]] void tooManySnapshots(std::optional<double> planned) {
  char count[32];
  // Prints the double as a whole number without an exponent; digits beyond the buffer would be
  // cut, not written past it.
  std::snprintf(count, sizeof count, "%.0f", planned.value_or(0));
  throw RequestError("the suite makes " +
                     (planned ? std::string(count) + " snapshots, more than the "
                              : std::string("more than the ")) +
                     std::to_string(kMostSnapshots) + (planned ? "" : " snapshots") +
                     " a suite may have (name fewer devices, locales, text sizes, schemes, system "
                     "versions, elapsed times or scenarios)");
}

// Adds the home widget's snapshots for one axis point: each store, family, scheme and version. A
// store gets a section of its own and a family a group within it.
void addHomeSnapshots(Suite& suite, const widgetkit::StaticWidgetDescription& home,
                      const AxisPoint& point,
                      const std::vector<std::pair<std::string, std::filesystem::path>>& scenarios,
                      const std::optional<SuiteAxes>& axes) {
  // Both branches of the choice yield a temporary, a copy of the axis or of the defaults, and
  // binding it to a const reference keeps it alive to the end of the function.
  const auto& schemes = axes && !axes->schemes.empty()
                            ? axes->schemes
                            : std::vector<ui::ColorScheme>(kSchemes.begin(), kSchemes.end());
  const auto& versions =
      axes && !axes->systemVersions.empty()
          ? axes->systemVersions
          : std::vector<foundation::OperatingSystemVersion>(kVersions.begin(), kVersions.end());
  // The run's own store has no name part, so that no scenario folder can take its names.
  std::vector<std::tuple<std::string, std::string, std::filesystem::path>> stores{
      {"current store", "", point.world.containersRoot}};
  // The readable folder name goes into headings, its encoded form into file names.
  for (const auto& [name, root] : scenarios) stores.emplace_back(name, fileNamePart(name), root);

  for (const auto& [storeName, storePart, root] : stores) {
    const std::string section =
        "Home widget: " + storeName + (point.label.empty() ? "" : " (" + point.label + ")");
    for (const ui::WidgetFamily family : home.supportedFamilies) {
      for (const ui::ColorScheme scheme : schemes) {
        for (const auto& version : versions) {
          Snapshot snapshot;
          snapshot.kind = SnapshotKind::home;
          snapshot.world = point.world;
          // The store is chosen by the folder the world reads from, so the same widget draws
          // another store's data without other changes.
          snapshot.world.containersRoot = root;
          snapshot.world.colorScheme = scheme;
          snapshot.world.systemVersion = version;
          const std::string familyName(ui::nameOf(family));
          // The parts are store, family, scheme, version and then the axis suffix. Each loop
          // variable has to appear here, because names that come out equal make makeSuite() refuse
          // the suite.
          snapshot.name = fittedName("widget-" + (storePart.empty() ? "" : storePart + "-") +
                                     familyName + "-" + std::string(schemeName(scheme)) + "-" +
                                     version.string() + point.nameSuffix);
          snapshot.section = section;
          snapshot.group = familyName;
          snapshot.caption = std::string(schemeName(scheme)) + ", system " + version.string();
          // The family is a loop variable and is copied; the description is held by reference and
          // must outlive the suite. The world comes in as an argument when the snapshot is drawn.
          snapshot.draw = [&home, family](const HostWorld& world) {
            return drawWidget(entryFor(home, EntryKind::timeline, family, world), family, world);
          };
          suite.snapshots.push_back(std::move(snapshot));
        }
      }
    }
  }
}

// Adds the activity's snapshots for one axis point: each presentation the device has, at each
// elapsed time, in each scheme. The instant stays fixed and the activity's start moves back from
// it.
void addActivitySnapshots(Suite& suite, const widgetkit::ActivityWidgetDescription& activity,
                          const AxisPoint& point, const std::optional<SuiteAxes>& axes) {
  const auto& schemes = axes && !axes->schemes.empty()
                            ? axes->schemes
                            : std::vector<ui::ColorScheme>(kSchemes.begin(), kSchemes.end());
  const auto& elapsedTimes = axes && !axes->elapsedTimes.empty()
                                 ? axes->elapsedTimes
                                 : std::vector<double>(kElapsedTimes.begin(), kElapsedTimes.end());
  // Relies on makeSuite() having set the instant; the optional is not checked here.
  const foundation::Date now = *point.world.fixedNow;
  for (const ActivityPresentation presentation : kPresentations) {
    if (presentation != ActivityPresentation::lockScreen && !point.world.device->dynamicIsland) {
      continue;
    }
    // The lock screen in a section of its own, the island's forms together in another.
    const bool lockScreen = presentation == ActivityPresentation::lockScreen;
    const std::string section =
        std::string(lockScreen ? "Live Activity: lock screen" : "Live Activity: Dynamic Island") +
        (point.label.empty() ? "" : " (" + point.label + ")");
    for (const double elapsed : elapsedTimes) {
      // The state of an activity begun that many seconds ago: for 3720 the start lies 1h02m before
      // the suite's instant. It does not depend on the scheme, so one record serves all schemes of
      // this time.
      const std::string record = activity.stateRecordAt(now.addingTimeInterval(-elapsed));
      for (const ui::ColorScheme scheme : schemes) {
        Snapshot snapshot;
        snapshot.kind = SnapshotKind::activity;
        snapshot.world = point.world;
        snapshot.world.colorScheme = scheme;
        snapshot.name = fittedName("activity-" + std::string(nameOf(presentation)) + "-" +
                                   elapsedLabel(elapsed) + "-" + std::string(schemeName(scheme)) +
                                   point.nameSuffix);
        snapshot.section = section;
        // The lock screen has a section to itself and needs no group; the island's forms share a
        // section and are told apart by theirs.
        snapshot.group = lockScreen ? "" : std::string(nameOf(presentation));
        snapshot.caption = elapsedLabel(elapsed) + " at work, " + std::string(schemeName(scheme));
        // The record is copied into the closure, since the local one ends with its loop pass long
        // before anything is drawn.
        snapshot.draw = [&activity, record, presentation](const HostWorld& world) {
          return drawActivity(presentationsFor(activity, record, world), presentation, world);
        };
        suite.snapshots.push_back(std::move(snapshot));
      }
    }
  }
}

// Each presentation with a timer through a working day from a check-in at the suite's instant: a
// snapshot at every instant its sweep frames, all of one strip.
void addSweepSnapshots(Suite& suite, const widgetkit::ActivityWidgetDescription& activity,
                       const AxisPoint& point) {
  // The reverse of addActivitySnapshots(): the start stays at the suite's instant and the clock
  // moves on. One record therefore serves the whole sweep, and each snapshot's world gets its own
  // instant. The scheme is the world's own; the schemes axis is not applied.
  const foundation::Date checkIn = *point.world.fixedNow;
  const std::string record = activity.stateRecordAt(checkIn);
  // Made here to find the instants. Each closure makes them again from the world it is given when
  // it is drawn.
  const widgetkit::ActivityPresentations presentations =
      presentationsFor(activity, record, point.world);
  const std::string section =
      "Live Activity: timer sweeps" + (point.label.empty() ? "" : " (" + point.label + ")");
  for (const ActivityPresentation presentation : kPresentations) {
    if (presentation != ActivityPresentation::lockScreen && !point.world.device->dynamicIsland) {
      continue;
    }
    const std::vector<foundation::Date> instants =
        sweepInstants(presentations, presentation, {}, point.world);
    // Tested before this presentation's frames are added, so the suite does not grow past the
    // limit even though plannedSnapshots() could not foresee them. The total is still unknown,
    // hence no number in the message.
    if (suite.snapshots.size() + instants.size() > kMostSnapshots) tooManySnapshots(std::nullopt);
    // Carries no time, so the frames of one presentation at one axis point share it.
    const std::string strip =
        fittedName("sweep-" + std::string(nameOf(presentation)) + point.nameSuffix);
    for (const foundation::Date at : instants) {
      // Seconds since the check-in give the frame its name and caption. The label has whole
      // seconds, so two instants within one second would get equal names, which makeSuite()
      // refuses.
      const double elapsed =
          at.timeIntervalSinceReferenceDate() - checkIn.timeIntervalSinceReferenceDate();
      Snapshot snapshot;
      snapshot.kind = SnapshotKind::activity;
      snapshot.world = point.world;
      snapshot.world.fixedNow = at;
      snapshot.name = fittedName("sweep-" + std::string(nameOf(presentation)) + "-" +
                                 elapsedLabel(elapsed) + point.nameSuffix);
      snapshot.section = section;
      snapshot.group = std::string(nameOf(presentation));
      snapshot.caption = elapsedLabel(elapsed) + " at work";
      snapshot.strip = strip;
      snapshot.draw = [&activity, record, presentation](const HostWorld& world) {
        return drawActivity(presentationsFor(activity, record, world), presentation, world);
      };
      suite.snapshots.push_back(std::move(snapshot));
    }
  }
}

// Suite files: each axis a list of names, read as the world's settings are.
[[noreturn]] void badSuite(const std::filesystem::path& file, const std::string& what) {
  throw InputError(file.string() + ": " + what);
}

// Each value read by `read(item, text)`; two spellings of one value ("17" and "17.0", 3720 and
// 3720.0, "en-US" and "en_US") are one value given twice, told apart by `identity`, the name
// the value takes in snapshot names.
template <class Value, class Read, class Identity>
std::vector<Value> readAxis(const std::filesystem::path& file, const json& document,
                            const char* key, Read&& read, Identity&& identity) {
  // A key that is absent returns an empty list, which the callers of the axes take as "use the
  // default". A list that is present but empty is refused, as it would otherwise quietly mean the
  // same.
  std::vector<Value> values;
  const auto found = document.find(key);
  if (found == document.end()) return values;
  if (!found->is_array() || found->empty())
    badSuite(file, std::string(key) + " must be a list of one or more values");
  std::map<std::string, const json*> seen;
  for (const json& item : *found) {
    // A string gives its own content, anything else its compact JSON. Whether a value that is not
    // a string is allowed is up to read.
    const std::string text = item.is_string() ? item.get<std::string>() : compactJson(item);
    values.push_back(read(item, text));
    // The first occurrence stays in the map when a later one has the same identity, and its JSON
    // is kept so that the message can quote it. The pointers lead into the document, which
    // outlives this call.
    const auto [earlier, first] = seen.emplace(identity(values.back()), &item);
    if (!first) {
      // The earlier spelling is added only when it differs: "17.0" after "17" names both, while
      // "17" given twice is quoted once.
      const std::string before = shownJson(*earlier->second);
      badSuite(file, std::string(key) + ": " + shownJson(item) + " is given twice" +
                         (before == shownJson(item) ? "" : " (first as " + before + ")"));
    }
  }
  return values;
}

// A suite file is an object of lists of names, two levels deep: past this it is no suite file.
constexpr std::size_t kDeepestSuiteFile = 8;

}  // namespace

// The immediate subfolders as pairs of name and path; plain files are passed over. A path that is
// not a folder, or cannot be read, is an input error.
std::vector<std::pair<std::string, std::filesystem::path>> scenarioRoots(
    const std::filesystem::path& scenarios) {
  std::error_code error;
  if (!std::filesystem::is_directory(scenarios, error)) {
    throw InputError(scenarios.string() + " is not a folder");
  }
  std::vector<std::filesystem::path> folders;
  // If the folder cannot be opened, the iterator equals the end, the loop does nothing and the
  // error is thrown below.
  for (const auto& item : std::filesystem::directory_iterator(scenarios, error)) {
    if (item.is_directory(error)) folders.push_back(item.path());
  }
  if (error) throw InputError("cannot read " + scenarios.string());
  // Directory order is unspecified, so sorting gives the suite the same order of scenarios on each
  // machine and in each run.
  std::sort(folders.begin(), folders.end());
  std::vector<std::pair<std::string, std::filesystem::path>> roots;
  for (const auto& folder : folders) roots.emplace_back(folder.filename().string(), folder);
  return roots;
}

std::string_view nameOf(SnapshotKind kind) {
  return kind == SnapshotKind::home ? "home" : "activity";
}

// Keeps ASCII letters, digits, dash, dot and what alsoKept names, and writes any other byte as an
// underscore and two hex digits: "a b" becomes a_20b. The underscore itself is encoded too, as
// _5F, unless it is in alsoKept; that keeps a text which already looks encoded apart from one that
// gets encoded.
std::string fileNamePart(std::string_view text, std::string_view alsoKept) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string part;
  for (const char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || alsoKept.find(c) != std::string_view::npos;
    if (plain) {
      part += c;
    } else {
      // As an unsigned value a byte above 0x7F shifts to an index from 0 to 15; a signed char
      // could give a negative one.
      const auto byte = static_cast<unsigned char>(c);
      part += '_';
      part += kHex[byte >> 4];
      part += kHex[byte & 0xF];
    }
  }
  return part;
}

// Checks the shape of the document first, then its keys, then axis by axis the values. Each
// problem ends in an InputError that begins with the file's path.
SuiteAxes readSuiteFile(const std::filesystem::path& file) {
  json document;
  try {
    // Size and nesting depth are both bounded here, before any value is looked at.
    document = checkedJson(boundedFileText(file, largestSuiteFile), kDeepestSuiteFile);
  } catch (const InputError& error) {
    badSuite(file, error.what());
  }
  if (!document.is_object()) badSuite(file, "must be a JSON object");
  constexpr std::array kKeys{"devices",        "locales",      "textSizes", "schemes",
                             "systemVersions", "elapsedTimes", "sweeps"};
  // Without this check a misspelt key would be ignored and its axis would silently take the
  // default.
  for (const auto& [key, value] : document.items()) {
    if (std::find(kKeys.begin(), kKeys.end(), key) == kKeys.end()) {
      badSuite(file, "unknown key " + foundation::quotedText(key) +
                         " (expected devices, locales, textSizes, schemes, systemVersions, "
                         "elapsedTimes or sweeps)");
    }
  }
  // A world with only this setting of the axis, read as every world's settings are.
  const auto read = [&](const json& item, const char* axis, const WorldSettings& settings) {
    // Checked before the text is used, because readAxis() also hands over the text of numbers: 17
    // without quotes is refused although "17" may be a version.
    if (!item.is_string())
      badSuite(file, std::string(axis) + ": " + shownJson(item) + " is not a name");
    try {
      return worldFrom(settings);
    } catch (const InputError& error) {
      // badSuite() does not return, so this branch needs no value; it adds the file and axis to
      // the world's own message.
      badSuite(file, std::string(axis) + ": " + error.what());
    }
  };
  SuiteAxes axes;
  axes.devices = readAxis<const Device*>(
      file, document, "devices",
      [&](const json& item, const std::string& name) {
        return read(item, "devices", {.device = name}).device;
      },
      [](const Device* device) { return std::string(device->name); });
  axes.locales = readAxis<foundation::Locale>(
      file, document, "locales",
      [&](const json& item, const std::string& name) {
        // The locale is dereferenced because the settings passed in have just named one.
        return *read(item, "locales", {.locale = name}).locale;
      },
      [](const foundation::Locale& locale) { return locale.identifier(); });
  axes.textSizes = readAxis<ui::DynamicTypeSize>(
      file, document, "textSizes",
      [&](const json& item, const std::string& name) {
        return read(item, "textSizes", {.textSize = name}).textSize;
      },
      [](ui::DynamicTypeSize size) { return std::string(ui::nameOf(size)); });
  axes.schemes = readAxis<ui::ColorScheme>(
      file, document, "schemes",
      [&](const json& item, const std::string& name) {
        return read(item, "schemes", {.scheme = name}).colorScheme;
      },
      [](ui::ColorScheme scheme) { return std::string(schemeName(scheme)); });
  axes.systemVersions = readAxis<foundation::OperatingSystemVersion>(
      file, document, "systemVersions",
      [&](const json& item, const std::string& name) {
        return read(item, "systemVersions", {.os = name}).systemVersion;
      },
      [](const foundation::OperatingSystemVersion& version) { return version.string(); });
  axes.elapsedTimes = readAxis<double>(
      file, document, "elapsedTimes",
      [&](const json& item, const std::string&) {
        // Whole seconds up to a year: each has a name of its own, and a timer shows no less.
        constexpr double kLongest = 366 * 86400.0;
        // The type is tested first, since get<double>() throws on something that is not a number.
        // 3720 and 3720.0 pass, while 0.5, -1 and 31622401 do not; the upper bound is 366 days, or
        // 31622400 seconds.
        if (!item.is_number() || item.get<double>() < 0 || item.get<double>() > kLongest ||
            std::floor(item.get<double>()) != item.get<double>()) {
          badSuite(file, "elapsedTimes: " + shownJson(item) +
                             " is not a whole number of seconds from 0 to " +
                             std::to_string(static_cast<long long>(kLongest)));
        }
        return item.get<double>();
      },
      elapsedLabel);
  // The one key that is not a list. When it is left out, axes.sweeps keeps its initial value.
  if (const auto sweeps = document.find("sweeps"); sweeps != document.end()) {
    if (!sweeps->is_boolean())
      badSuite(file, "sweeps: " + shownJson(*sweeps) + " is not true or false");
    axes.sweeps = sweeps->get<bool>();
  }
  return axes;
}

// The returned suite holds closures that refer into widgets, so the caller has to keep that vector
// alive and unchanged until the last snapshot is drawn.
Suite makeSuite(const std::vector<widgetkit::WidgetDescription>& widgets, const HostWorld& world,
                const std::optional<std::filesystem::path>& scenarios,
                const std::optional<SuiteAxes>& axes) {
  HostWorld fixed = world;
  // Read from the clock once, so the snapshots of a suite share one instant. The add functions
  // dereference it without a check and depend on this line.
  if (!fixed.fixedNow) fixed.fixedNow = foundation::Clock::now();
  const auto stores = scenarios ? scenarioRoots(*scenarios)
                                : std::vector<std::pair<std::string, std::filesystem::path>>{};
  // Comes before axisPoints(), which would already copy a world for each point and load string
  // tables.
  if (const double planned = plannedSnapshots(widgets, fixed, stores.size(), axes);
      planned > kMostSnapshots) {
    tooManySnapshots(planned);
  }
  const std::vector<AxisPoint> points = axisPoints(fixed, axes);

  Suite suite;
  // Describes the world the suite started from, not the values its axes add.
  suite.description =
      std::string(fixed.device->name) + ", " + fixed.effectiveLocale().identifier() + ", " +
      fixed.effectiveTimeZone().identifier() + ", " + fixed.fixedNow->iso8601String();
  // A missing kind of widget gives a null pointer and simply adds nothing, so a bundle may have a
  // home widget, an activity, both or neither.
  if (const auto* home = firstWidget<widgetkit::StaticWidgetDescription>(widgets)) {
    for (const AxisPoint& point : points) addHomeSnapshots(suite, *home, point, stores, axes);
  }
  if (const auto* activity = firstWidget<widgetkit::ActivityWidgetDescription>(widgets)) {
    // Without this function there is no state to draw, and plannedSnapshots() counts no activities
    // under the same condition.
    if (activity->stateRecordAt) {
      for (const AxisPoint& point : points) addActivitySnapshots(suite, *activity, point, axes);
      if (axes && axes->sweeps) {
        for (const AxisPoint& point : points) addSweepSnapshots(suite, *activity, point);
      }
    }
  }

  // Names are one to one by construction; a suite that broke that would overwrite one image with
  // another, so it is refused rather than drawn.
  std::set<std::string_view> names;
  // The set holds views into the snapshots' own names, so the vector must not change while they
  // are being checked.
  for (const Snapshot& snapshot : suite.snapshots) {
    if (!names.insert(snapshot.name).second) {
      throw RequestError("two snapshots of the suite are both named " + snapshot.name);
    }
  }
  return suite;
}

// The closures capture no world, so what is drawn follows snapshot.world as it is at this call,
// and each call draws anew.
Surface drawSnapshot(const Snapshot& snapshot) {
  return snapshot.draw(snapshot.world);
}

}  // namespace host
