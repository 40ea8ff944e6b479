#pragma once

// Where the hosts put each presentation: the surface's size, the platter the system draws and the
// frame of every region's view, as pure functions of the device, the presentation and the sizes
// the views ask for. The host draws from these, and view tests lay views out in the same frames.

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/foundation/geometry.hpp"
#include "platform/foundation/process_info.hpp"
#include "platform/host/device.hpp"
#include "platform/ui/environment.hpp"

namespace host {

struct WidgetPlacement {
  foundation::Size size;
  double cornerRadius = 0;
  // The container background fills the whole widget; the content gets what is left inside the
  // host's default content margins from 17.0, and the whole widget before it.
  foundation::Rect containerBackground;
  foundation::Rect content;
};

// The home-screen families by their short names, "small" and "medium", or by the names the
// bundle lists them under ("systemSmall"), which users copy from the list of widgets.
std::optional<ui::WidgetFamily> homeFamilyNamed(std::string_view name);
inline constexpr std::string_view homeFamilyNames = "small or medium";

// nullopt for a family that has no home-screen size.
std::optional<WidgetPlacement> placeWidget(const Device& device, ui::WidgetFamily family,
                                           foundation::OperatingSystemVersion system);

enum class ActivityPresentation { lockScreen, expanded, compactLeading, compactTrailing, minimal };

std::optional<ActivityPresentation> activityPresentationNamed(std::string_view name);
std::string_view nameOf(ActivityPresentation presentation);
inline constexpr std::string_view activityPresentationNames =
    "lock-screen, expanded, compact-leading, compact-trailing, minimal";

// The lock-screen card, like the expanded island, is 84 to 160 points tall whatever its content
// asks for: a shorter content gets the card's whole height, a taller one is clipped.
inline constexpr double lockScreenMinHeight = 84;
inline constexpr double lockScreenMaxHeight = 160;
inline constexpr double lockScreenCornerRadius = 24;
inline constexpr double lockScreenWallpaperMargin = 24;  // above and below the card
inline constexpr double expandedCornerRadius = 44;

// The scheme a presentation's views are drawn in: the lock screen's follow the device; the island
// is always black, and the system draws its content in the dark appearance whatever the device's.
ui::ColorScheme activityColorScheme(ActivityPresentation presentation, ui::ColorScheme device);

// `content` is the one view of the lock screen, a compact side and the minimal island.
enum class ActivityRegion { content, leading, trailing, center, bottom };

// The size a region's view asks for when offered `width` and its ideal height; nullopt for a
// region the activity does not have.
using RegionSize = std::function<std::optional<foundation::Size>(ActivityRegion, double width)>;

struct PlacedRegion {
  ActivityRegion region;
  foundation::Rect frame;  // where the view is laid out
  foundation::Rect slot;   // the box the host offers it: larger than `frame` for a side region
  friend bool operator==(const PlacedRegion&, const PlacedRegion&) = default;
};

struct ActivityPlacement {
  foundation::Size size;     // the drawn surface
  foundation::Rect platter;  // the card or the island's black shape
  double cornerRadius = 0;
  std::optional<foundation::Rect> cameraLens;  // drawn in the compact island
  std::vector<PlacedRegion> regions;           // in drawing order

  const PlacedRegion* region(ActivityRegion which) const;
};

// `direction` is the device's: the leading regions sit on its leading side. nullopt for an island
// presentation on a device without a Dynamic Island.
std::optional<ActivityPlacement> placeActivity(const Device& device,
                                               ActivityPresentation presentation,
                                               ui::LayoutDirection direction,
                                               const RegionSize& sizeOf);

}  // namespace host
