#pragma once

// A presentation drawn the way the phone's hosts draw it: the widget in its family's size with its
// background and mask, a Live Activity on the lock screen or in the Dynamic Island.
//
// Asking the extension for what to draw and drawing it both run in the world given: each function
// here opens that world for its calling thread itself (foundation::WorldScope), so the product's
// ambient reads (the clock, the store, the current locale and zone, the system's version) see it
// on any thread, with no scope opened by the caller.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/geometry.hpp"
#include "platform/foundation/url.hpp"
#include "platform/host/host_world.hpp"
#include "platform/host/placement.hpp"
#include "platform/host/timer_placement.hpp"
#include "platform/layout/laid_out_node.hpp"
#include "platform/render/display_list.hpp"
#include "platform/widgetkit/widget_configuration.hpp"

namespace host {

struct AccessibilityEntry {
  std::string label;
  std::optional<foundation::Rect> frame;
};

struct Surface {
  foundation::Size size;  // points
  render::DisplayList drawing;
  // The presentation's views in surface coordinates, in drawing order: a widget's container
  // background comes first.
  std::vector<layout::LaidOutNode> content;
  // For each tree of `content`: the box the host gave it, and the clip in force where it is drawn
  // (the widget's mask, the card, the expanded island), so checks can tell what runs out or is cut.
  struct Region {
    foundation::Rect box;
    std::optional<foundation::Rect> clip;
    // The nodes of its tree hidden from accessibility as a whole (a logo, a decoration), by id:
    // nothing under them is read out.
    std::vector<int> hiddenFromAccessibility = {};
  };
  std::vector<Region> regions;
  std::vector<AccessibilityEntry> accessibility;
  std::optional<foundation::URL> url;
  ui::HostValues hostValues;  // the first region to set a value wins
  std::vector<TimerPlacement> timers;
};

// What the hosts ask a home widget's provider for: a timeline (and show its first entry), a
// placeholder, a snapshot, or a snapshot for the widget gallery.
enum class EntryKind { timeline, placeholder, snapshot, preview };
std::optional<EntryKind> entryKindNamed(std::string_view name);
inline constexpr std::string_view entryKindNames = "timeline, placeholder, snapshot or preview";

// The entry the provider gives for `family` on the world's device. Throws RequestError for a
// timeline without an entry.
widgetkit::ErasedEntry entryFor(const widgetkit::StaticWidgetDescription& widget, EntryKind kind,
                                ui::WidgetFamily family, const HostWorld& world);

// Every presentation of a state record. Made in the world, since they show the check-in's time
// of day in its locale and zone. Throws RequestError for a record that does not decode.
widgetkit::ActivityPresentations presentationsFor(
    const widgetkit::ActivityWidgetDescription& activity, std::string_view stateRecord,
    const HostWorld& world);

// Throws InputError for a family the device has no size for.
Surface drawWidget(const widgetkit::ErasedEntry& entry, ui::WidgetFamily family,
                   const HostWorld& world);

// Throws RequestError for an island presentation on a device without a Dynamic Island.
Surface drawActivity(const widgetkit::ActivityPresentations& presentations,
                     ActivityPresentation presentation, const HostWorld& world);

enum class ImageFormat { png, svg };

// The format a file name asks for; throws InputError for any other ending.
ImageFormat imageFormatOf(const std::string& path);
std::string encode(const Surface& surface, ImageFormat format);

}  // namespace host
