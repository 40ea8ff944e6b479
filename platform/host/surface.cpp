/*
 * Gets an entry or a set of activity presentations from the extension and turns it into a Surface,
 * which encode then writes as an image. Drawing resolves the views, takes their frames from the
 * placement functions, lays each one out and appends its operations to one display list, along
 * with the accessibility elements and timers found on the way. The surface's content and regions
 * grow together, so the same index in both means the same view. Functions that run extension code
 * open the world's scope first. Measuring and painting share one drawing engine.
 */
#include "platform/host/surface.hpp"

#include <algorithm>
#include <filesystem>

#include "platform/foundation/keyed_record.hpp"
#include "platform/foundation/world_scope.hpp"
#include "platform/host/errors.hpp"
#include "platform/layout/layout.hpp"
#include "platform/render/drawing_engine.hpp"
#include "platform/render/laid_out_drawing.hpp"
#include "platform/ui/accessibility.hpp"
#include "platform/ui/resolved_view.hpp"

namespace host {
namespace {

using foundation::Point;
using foundation::Rect;
using foundation::RGBA;
using foundation::Size;

// What the lock screen and the island look like around the extension's views.
constexpr RGBA kWallpaperTop{0.56, 0.62, 0.67, 1};
constexpr RGBA kWallpaperBottom{0.77, 0.82, 0.85, 1};
// Without a tint of its own the system uses its translucent platter.
constexpr RGBA kLockScreenPlatter{0.1, 0.1, 0.1, 0.6};
constexpr RGBA kIslandBlack{0, 0, 0, 1};
constexpr RGBA kCameraLens{0.11, 0.11, 0.13, 1};

// Text is measured by the engine that encode paints with, so layout and image work from the same
// text measurements.
text::TextMeasurer& measurer() {
  return render::drawingEngine().textMeasurer();
}

// The copied operations fall under whatever clip is open in `to` at that point, so where this is
// called between a push and its pop matters.
void append(render::DisplayList& to, const render::DisplayList& from) {
  for (const render::Operation& operation : from.operations()) to.append(operation);
}

// One view drawn in a frame: its laid-out tree and its accessibility elements with their frames.
struct Placed {
  layout::LaidOutNode tree;
  std::vector<AccessibilityEntry> accessibility;
  std::vector<TimerPlacement> timers;
  Rect region;              // the box it was given
  std::vector<int> hidden;  // ids of the nodes hidden from accessibility as a whole
};

// Records the topmost hidden node of each branch. It walks the resolved tree, before it is known
// which nodes the layout draws.
void collectHidden(const ui::ResolvedNode& node, std::vector<int>& hidden) {
  if (node.accessibility.hidden) {
    hidden.push_back(node.id);
    return;  // what is under it is hidden with it
  }
  for (const ui::ResolvedNode& child : node.children) collectHidden(child, hidden);
}

// `region`: the box the host gave the view, when it is placed in less than all of it.
Placed place(const ui::ResolvedNode& root, Rect bounds, std::optional<Rect> region = std::nullopt) {
  // The values are positional and must follow the member order: tree, accessibility, timers,
  // region, hidden. Without a region of its own, the view's bounds count as its box.
  Placed placed{layout::layOut(root, bounds, measurer()), {}, {}, region.value_or(bounds), {}};
  collectHidden(root, placed.hidden);
  // Timers are given the host's box as well as the laid-out tree, and for an expanded side region
  // that box can be larger than the view's frame.
  placed.timers = timerPlacements(root, placed.tree, region.value_or(bounds), measurer());
  // Only what was drawn speaks: of a fitting view, the candidate that was chosen.
  const auto isDrawn = [&](int id) { return layout::findNode(placed.tree, id) != nullptr; };
  // The filter looks ids up in the laid-out tree, so that tree must be complete before the
  // elements are collected.
  for (const ui::AccessibilityElement& element : ui::accessibilityElements(root, isDrawn)) {
    const layout::LaidOutNode* node = layout::findNode(placed.tree, element.nodeId);
    placed.accessibility.push_back(
        {element.label, node != nullptr ? std::optional<Rect>(node->frame) : std::nullopt});
  }
  return placed;
}

// The innermost clip still open in the drawing.
std::optional<Rect> openClip(const render::DisplayList& drawing) {
  // Replays pushes and pops as a stack. Inside drawWidget it finds the widget's mask; in a compact
  // or minimal island no clip has been pushed and the result is nullopt.
  std::vector<Rect> clips;
  for (const render::Operation& operation : drawing.operations()) {
    if (const auto* push = std::get_if<render::PushClipRoundedRect>(&operation)) {
      clips.push_back(push->rect);
    } else if (std::holds_alternative<render::PopClip>(operation) && !clips.empty()) {
      clips.pop_back();
    }
  }
  return clips.empty() ? std::nullopt : std::optional<Rect>(clips.back());
}

void addPlaced(Surface& surface, Placed placed) {
  // The clip must be read before the view's own operations are appended, so that it describes what
  // the host set up around the view.
  surface.regions.push_back({placed.region, openClip(surface.drawing), std::move(placed.hidden)});
  // Drawn from the tree before the next line moves the tree away.
  append(surface.drawing, render::drawingOf(placed.tree));
  surface.content.push_back(std::move(placed.tree));
  surface.accessibility.insert(surface.accessibility.end(), placed.accessibility.begin(),
                               placed.accessibility.end());
  surface.timers.insert(surface.timers.end(), placed.timers.begin(), placed.timers.end());
}

// Call it in drawing order, since the first URL found is kept: a leading region's URL wins over a
// trailing one's.
void keepHostValues(Surface& surface, const ui::ResolvedView& resolved) {
  if (resolved.widgetURL && !surface.url) surface.url = resolved.widgetURL;
  surface.hostValues.fillFrom(resolved.hostValues);
}

// The size a view asks for when offered `width` and its ideal height.
Size idealSize(const ui::ResolvedNode& root, std::optional<double> width) {
  return layout::sizeThatFits(root, width, std::nullopt, measurer());
}

// Apart from the colour scheme, the island's views see the same small-family environment as the
// lock screen's view.
ui::EnvironmentValues islandEnvironment(const HostWorld& world) {
  // The island is always black, and the system draws its content in the dark appearance.
  ui::EnvironmentValues environment = world.environment(ui::WidgetFamily::systemSmall);
  environment.colorScheme = ui::ColorScheme::dark;
  return environment;
}

// Each region's view resolved under `environment`; nullopt where the activity has none.
struct ResolvedRegions {
  // `content` is filled for the lock screen, compact and minimal presentations, and the other four
  // for the expanded one.
  std::optional<ui::ResolvedView> content, leading, trailing, center, bottom;

  // Lets placement's region names select a view. `content` leaves the switch and is returned at
  // the end, which also gives the function a result on every path.
  const std::optional<ui::ResolvedView>& operator[](ActivityRegion region) const {
    switch (region) {
      case ActivityRegion::leading:
        return leading;
      case ActivityRegion::trailing:
        return trailing;
      case ActivityRegion::center:
        return center;
      case ActivityRegion::bottom:
        return bottom;
      case ActivityRegion::content:
        break;
    }
    return content;
  }
};

// Resolves just the views the presentation shows. The expanded regions are optional in the
// activity, while the lock screen, compact and minimal views are there in every set of
// presentations.
ResolvedRegions resolveRegions(const widgetkit::ActivityPresentations& presentations,
                               ActivityPresentation presentation, const HostWorld& world) {
  ResolvedRegions regions;
  if (presentation == ActivityPresentation::lockScreen) {
    // Uses the world's environment unchanged, so this view follows the device's colour scheme.
    regions.content =
        ui::resolve(presentations.lockScreen, world.environment(ui::WidgetFamily::systemSmall));
    return regions;
  }
  const ui::EnvironmentValues environment = islandEnvironment(world);
  // Keeps an absent region absent instead of resolving an empty view, so that placement leaves no
  // room for it.
  const auto resolveRegion =
      [&](const std::optional<widgetkit::DynamicIslandExpandedRegionView>& region) {
        return region ? std::optional<ui::ResolvedView>(ui::resolve(region->content, environment))
                      : std::nullopt;
      };
  switch (presentation) {
    case ActivityPresentation::expanded:
      regions.leading = resolveRegion(presentations.expandedLeading);
      regions.trailing = resolveRegion(presentations.expandedTrailing);
      regions.center = resolveRegion(presentations.expandedCenter);
      regions.bottom = resolveRegion(presentations.expandedBottom);
      break;
    case ActivityPresentation::compactLeading:
      regions.content = ui::resolve(presentations.compactLeading, environment);
      break;
    case ActivityPresentation::compactTrailing:
      regions.content = ui::resolve(presentations.compactTrailing, environment);
      break;
    case ActivityPresentation::minimal:
      regions.content = ui::resolve(presentations.minimal, environment);
      break;
    // The lock screen returned before the switch; the case is listed so that each presentation is
    // named.
    case ActivityPresentation::lockScreen:
      break;
  }
  return regions;
}

}  // namespace

// Exact, case-sensitive match. The words must stay in step with entryKindNames, which lists them
// for the user.
std::optional<EntryKind> entryKindNamed(std::string_view name) {
  constexpr std::pair<std::string_view, EntryKind> kinds[] = {
      {"timeline", EntryKind::timeline},
      {"placeholder", EntryKind::placeholder},
      {"snapshot", EntryKind::snapshot},
      {"preview", EntryKind::preview}};
  for (const auto& [kindName, kind] : kinds) {
    if (name == kindName) return kind;
  }
  return std::nullopt;
}

widgetkit::ErasedEntry entryFor(const widgetkit::StaticWidgetDescription& widget, EntryKind kind,
                                ui::WidgetFamily family, const HostWorld& world) {
  // Opened before the provider is called, so that its reads of the clock, store and locale see
  // this world. It lasts until the function returns.
  const foundation::WorldScope scope(world.threadWorld());
  // A family the device has no size for gets a display size of zero here and no error; drawWidget
  // is where it is refused.
  widgetkit::TimelineProviderContext context{
      .family = family,
      .isPreview = kind == EntryKind::preview,
      .displaySize = world.device->widgetSize(family).value_or(Size{})};
  switch (kind) {
    case EntryKind::placeholder:
      return widget.placeholder(context);
    case EntryKind::snapshot:
    // A gallery preview is a snapshot too; the provider can tell the two apart by isPreview in the
    // context.
    case EntryKind::preview:
      return widget.snapshot(context);
    case EntryKind::timeline:
      break;
  }
  widgetkit::ErasedTimeline timeline = widget.timeline(context);
  // Must come before front(), which is undefined on an empty container.
  if (timeline.entries.empty()) throw RequestError("the provider's timeline has no entry");
  // The timeline is local, so its first entry can be moved out; the later entries are dropped.
  return std::move(timeline.entries.front());
}

widgetkit::ActivityPresentations presentationsFor(
    const widgetkit::ActivityWidgetDescription& activity, std::string_view stateRecord,
    const HostWorld& world) {
  const foundation::WorldScope scope(world.threadWorld());
  // Turns a decoding failure into a request error, since the record is the caller's input. Other
  // exceptions pass through unchanged.
  try {
    return activity.presentations(stateRecord);
  } catch (const foundation::DecodingError& error) {
    throw RequestError(std::string("the state record does not decode: ") + error.what());
  }
}

// The operations go in as mask, container background, content and the end of the mask. Later ones
// paint over earlier ones, so the background has to come before the content.
Surface drawWidget(const widgetkit::ErasedEntry& entry, ui::WidgetFamily family,
                   const HostWorld& world) {
  const auto placement = placeWidget(*world.device, family, world.systemVersion);
  if (!placement)
    throw InputError("the device has no size for the " + std::string(ui::nameOf(family)) +
                     " family");
  // Must be open before entry.view(), which builds the extension's view and may read the world.
  const foundation::WorldScope scope(world.threadWorld());
  const ui::ResolvedView resolved = ui::resolve(entry.view(), world.environment(family));

  Surface surface;
  surface.size = placement->size;
  keepHostValues(surface, resolved);
  const Rect whole{{0, 0}, placement->size};
  // Everything up to the matching PopClip is cut to the widget's rounded shape, and addPlaced
  // reports this clip as the content's.
  surface.drawing.append(render::PushClipRoundedRect{whole, placement->cornerRadius});
  if (resolved.containerBackground) {
    // Drawn, so it is part of what the inspector shows; it has nothing to say to accessibility.
    layout::LaidOutNode background = layout::layOut(*resolved.containerBackground->content,
                                                    placement->containerBackground, measurer());
    append(surface.drawing, render::drawingOf(background));
    // Added by hand because addPlaced would also collect accessibility elements. Region and tree
    // must both be pushed here to keep the two lists in step.
    surface.regions.push_back({placement->containerBackground, whole});
    surface.content.push_back(std::move(background));
  }
  // The content is laid out in the inset rectangle but clipped by the whole widget's mask, so it
  // can draw into the margins.
  addPlaced(surface, place(resolved.root, placement->content));
  surface.drawing.append(render::PopClip{});
  return surface;
}

// Views are resolved first because placement needs their sizes, and they are laid out last, once
// their frames are known. In between come the host values and the background.
Surface drawActivity(const widgetkit::ActivityPresentations& presentations,
                     ActivityPresentation presentation, const HostWorld& world) {
  const foundation::WorldScope scope(world.threadWorld());
  const ResolvedRegions regions = resolveRegions(presentations, presentation, world);
  const auto placement =
      placeActivity(*world.device, presentation, world.deviceLayoutDirection(),
                    [&](ActivityRegion region, double width) -> std::optional<Size> {
                      // Placement calls this back for the regions it measures. Returning nullopt
                      // for an unresolved view is what leaves an expanded region out of the
                      // placement.
                      const auto& resolved = regions[region];
                      if (!resolved) return std::nullopt;
                      return idealSize(resolved->root, width);
                    });
  // Reached for the island presentations alone, since the lock screen can be placed on any device.
  if (!placement) {
    throw RequestError(std::string(world.device->name) + " has no Dynamic Island to show the " +
                       std::string(nameOf(presentation)) + " presentation in");
  }

  Surface surface;
  surface.size = placement->size;
  // The dereference relies on placement: it lists an expanded region only if the callback gave it
  // a size, and `content` is resolved for each presentation that places it. The values must be
  // gathered before the card is filled, which uses the tint.
  for (const PlacedRegion& placed : placement->regions)
    keepHostValues(surface, *regions[placed.region]);
  if (presentation == ActivityPresentation::lockScreen) {
    // The gradient runs from the top of the surface to its bottom. It is painted before the card
    // because the default platter has an alpha of 0.6 and lets it show through.
    surface.drawing.append(render::FillRect{
        Rect{{0, 0}, surface.size},
        render::LinearGradientPaint{
            {{kWallpaperTop, 0}, {kWallpaperBottom, 1}}, {0, 0}, {0, surface.size.height}}});
    // The tint set by the activity's view replaces the default colour whole, including its alpha.
    const RGBA background = surface.hostValues.activityBackgroundTint.value_or(kLockScreenPlatter);
    surface.drawing.append(render::FillRoundedRect{placement->platter, placement->cornerRadius,
                                                   render::SolidPaint{background}});
  } else {
    // The Dynamic Island is always black.
    surface.drawing.append(render::FillRoundedRect{placement->platter, placement->cornerRadius,
                                                   render::SolidPaint{kIslandBlack}});
    // Set for the compact presentations; the expanded and minimal islands have no lens. It is
    // painted before the views, so a view reaching that far covers it.
    if (placement->cameraLens)
      surface.drawing.append(
          render::FillEllipse{*placement->cameraLens, render::SolidPaint{kCameraLens}});
  }
  // The card and the expanded island clip what their content draws past their edges.
  const bool clips = presentation == ActivityPresentation::lockScreen ||
                     presentation == ActivityPresentation::expanded;
  // The compact and minimal islands push no clip, so their regions report none.
  if (clips)
    surface.drawing.append(
        render::PushClipRoundedRect{placement->platter, placement->cornerRadius});
  // The view is laid out in its frame, while the slot is recorded as its box. The two differ for
  // the expanded side regions, where a check can then see how much room was left.
  for (const PlacedRegion& placed : placement->regions)
    addPlaced(surface, place(regions[placed.region]->root, placed.frame, placed.slot));
  // Has to follow the same condition as the push, or the clips in the drawing would not balance.
  if (clips) surface.drawing.append(render::PopClip{});
  return surface;
}

// Looks at the last ending only, so "a.png.svg" is an SVG. Mixed case such as ".Png" is refused,
// and so is a file named just ".png", which has no extension by the filesystem rules.
ImageFormat imageFormatOf(const std::string& path) {
  const std::string extension = std::filesystem::path(path).extension().string();
  if (extension == ".png" || extension == ".PNG") return ImageFormat::png;
  if (extension == ".svg" || extension == ".SVG") return ImageFormat::svg;
  throw InputError("cannot tell the image type of \"" + path + "\" (expected a .png or .svg file)");
}

// The surface is in points. A PNG is also given the device scale to turn them into pixels, while
// an SVG needs none.
std::string encode(const Surface& surface, ImageFormat format) {
  render::Painter& painter = render::drawingEngine().painter();
  return format == ImageFormat::png ? painter.encodePng(surface.drawing, surface.size, deviceScale)
                                    : painter.encodeSvg(surface.drawing, surface.size);
}

}  // namespace host
