#pragma once

// The input space the audit searches: the presentations it lays out and the axes of their inputs,
// each a list of values in the order a failing case is shrunk (towards the first). Text sizes,
// each store axis and the instant are ordered from the least to the most, and their first and last
// values are their ends; devices, schemes, system versions and locales have no order, and the
// first of each is the one a shrunk case settles on.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/locale.hpp"
#include "platform/foundation/process_info.hpp"
#include "platform/host/device.hpp"
#include "platform/host/placement.hpp"
#include "platform/ui/color.hpp"
#include "platform/ui/font.hpp"
#include "platform/widgetkit/store_inputs.hpp"
#include "platform/widgetkit/widget_configuration.hpp"

namespace host {

// The pseudo-locale's name on the locale axis: Arabic (ICU's "ar", so dates keep Arabic-Indic
// digits) with the string tables made longer, marked with tashkeel and in Arabic-Indic digits.
// The name follows the pseudo-locales of CLDR (en-XA accented, ar-XB mirrored).
inline constexpr std::string_view pseudoLocaleName = "ar-XA";

struct AuditLocale {
  std::string name;  // as the suite names it: "ar", "en_US", "ar-XA"
  foundation::Locale locale;
  bool pseudo = false;

  friend bool operator==(const AuditLocale&, const AuditLocale&) = default;
};

// The home widget in a family, or a Live Activity presentation.
struct AuditPresentation {
  std::optional<ui::WidgetFamily> family;
  ActivityPresentation activity = ActivityPresentation::lockScreen;

  bool isHome() const { return family.has_value(); }
  // "systemSmall", "lock-screen": as the findings and the allow list name it.
  std::string name() const;

  friend bool operator==(const AuditPresentation&, const AuditPresentation&) = default;
};

struct AuditAxes {
  std::vector<AuditPresentation> presentations;
  std::vector<ui::DynamicTypeSize> textSizes;
  std::vector<AuditLocale> locales;
  std::vector<widgetkit::StoreInputAxis> store;  // the home widget's
  // Seconds from check-in to the instant drawn, in order: a negative one is a check-in in the
  // future.
  std::vector<double> elapsedTimes;
  std::vector<const Device*> devices;
  std::vector<ui::ColorScheme> schemes;
  std::vector<foundation::OperatingSystemVersion> systemVersions;
};

// Every input the widgets can meet: both home families and the five Live Activity presentations
// (those the bundle has), every text size, ar, en_US and the pseudo-locale, the widget's store
// axes, check-ins from 1 h ahead to the 20 h stop, every device, both schemes, systems 17.0 and
// 16.4.
AuditAxes defaultAuditAxes(const std::vector<widgetkit::WidgetDescription>& widgets);

// `axes` with each axis a suite file names replaced by the file's values (its JSON shape in the
// README). Throws InputError naming the file and the key: not a JSON object, larger than 1 MiB,
// nested too deep, an unknown key or value, a value given twice, an empty list.
AuditAxes readAuditSuite(const std::filesystem::path& file, AuditAxes axes);

// The name of the axis value, as a suite file and the audit's output give it.
std::string elapsedName(double seconds);

}  // namespace host
