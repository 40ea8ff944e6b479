#include "platform/host/surface.hpp"

#include <algorithm>
#include <filesystem>

#include "platform/foundation/clock.hpp"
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
constexpr double kWallpaperMargin = 24;
constexpr double kLockScreenCornerRadius = 24;
constexpr double kLockScreenMaxHeight = 160;
constexpr RGBA kIslandBlack{0, 0, 0, 1};
constexpr RGBA kCameraLens{0.11, 0.11, 0.13, 1};
constexpr double kExpandedCornerRadius = 44;
constexpr double kExpandedPadding = 18;
constexpr double kExpandedTopInset = 12;
constexpr double kExpandedRegionGap = 6;
constexpr double kRestingIslandWidth = 126;  // the camera housing the expanded regions sit beside
constexpr double kRestingIslandHeight = 37.33;

text::TextMeasurer& measurer() {
  return render::drawingEngine().textMeasurer();
}

void append(render::DisplayList& to, const render::DisplayList& from) {
  for (const render::Operation& operation : from.operations()) to.append(operation);
}

// One view drawn in a frame: its laid-out tree and its accessibility elements with their frames.
struct Placed {
  layout::LaidOutNode tree;
  std::vector<AccessibilityEntry> accessibility;
  std::vector<TimerPlacement> timers;
};

// `region`: the box the host gave the view, when it is placed in less than all of it.
Placed place(const ui::ResolvedNode& root, Rect bounds, std::optional<Rect> region = std::nullopt) {
  Placed placed{layout::layOut(root, bounds, measurer()), {}, {}};
  placed.timers = timerPlacements(root, placed.tree, region.value_or(bounds), measurer());
  // Only what was drawn speaks: of a fitting view, the candidate that was chosen.
  const auto isDrawn = [&](int id) { return layout::findNode(placed.tree, id) != nullptr; };
  for (const ui::AccessibilityElement& element : ui::accessibilityElements(root, isDrawn)) {
    const layout::LaidOutNode* node = layout::findNode(placed.tree, element.nodeId);
    placed.accessibility.push_back(
        {element.label, node != nullptr ? std::optional<Rect>(node->frame) : std::nullopt});
  }
  return placed;
}

void addPlaced(Surface& surface, Placed placed) {
  append(surface.drawing, render::drawingOf(placed.tree));
  surface.content.push_back(std::move(placed.tree));
  surface.accessibility.insert(surface.accessibility.end(), placed.accessibility.begin(),
                               placed.accessibility.end());
  surface.timers.insert(surface.timers.end(), placed.timers.begin(), placed.timers.end());
}

void keepHostValues(Surface& surface, const ui::ResolvedView& resolved) {
  if (resolved.widgetURL && !surface.url) surface.url = resolved.widgetURL;
  surface.hostValues.insert(resolved.hostValues.begin(), resolved.hostValues.end());
}

// The size a view asks for when offered `width` and its ideal height.
Size idealSize(const ui::ResolvedNode& root, std::optional<double> width) {
  return layout::sizeThatFits(root, width, std::nullopt, measurer());
}

ui::EnvironmentValues islandEnvironment(const HostWorld& world) {
  // The island is always black, and the system draws its content in the dark appearance.
  ui::EnvironmentValues environment = world.environment(ui::WidgetFamily::systemSmall);
  environment.colorScheme = ui::ColorScheme::dark;
  return environment;
}

const DynamicIslandGeometry& islandOf(const HostWorld& world, ActivityPresentation presentation) {
  if (!world.device->dynamicIsland) {
    throw RequestError(std::string(world.device->name) + " has no Dynamic Island to show the " +
                       std::string(nameOf(presentation)) + " presentation in");
  }
  return *world.device->dynamicIsland;
}

// A region's view at the leading or trailing side of `box` (physical side by the device's
// direction), centred vertically.
Placed placeInBox(const ui::ResolvedNode& root, Rect box, bool atLeadingSide, bool rightToLeft) {
  const Size size = idealSize(root, box.width());
  const double width = std::min(size.width, box.width());
  const double height = std::min(size.height, box.height());
  const bool atRight = atLeadingSide == rightToLeft;
  const double x = atRight ? box.maxX() - width : box.minX();
  return place(root, Rect{{x, box.midY() - height / 2}, {width, height}}, box);
}

Surface lockScreen(const widgetkit::ActivityPresentations& presentations, const HostWorld& world) {
  const ui::ResolvedView resolved =
      ui::resolve(presentations.lockScreen, world.environment(ui::WidgetFamily::systemSmall));
  const double cardWidth = world.device->activityWidth;
  const double cardHeight =
      std::min(idealSize(resolved.root, cardWidth).height, kLockScreenMaxHeight);

  Surface surface;
  surface.size = {world.device->screen.width, cardHeight + 2 * kWallpaperMargin};
  const Rect whole{{0, 0}, surface.size};
  surface.drawing.append(render::FillRect{
      whole, render::LinearGradientPaint{
                 {{kWallpaperTop, 0}, {kWallpaperBottom, 1}}, {0, 0}, {0, surface.size.height}}});
  const Rect card{{(surface.size.width - cardWidth) / 2, kWallpaperMargin},
                  {cardWidth, cardHeight}};
  keepHostValues(surface, resolved);
  // Without a tint of its own the system uses its translucent platter.
  const auto tint = surface.hostValues.find("activityBackgroundTint");
  const RGBA background =
      tint != surface.hostValues.end() ? tint->second : RGBA{0.1, 0.1, 0.1, 0.6};
  surface.drawing.append(
      render::FillRoundedRect{card, kLockScreenCornerRadius, render::SolidPaint{background}});
  surface.drawing.append(render::PushClipRoundedRect{card, kLockScreenCornerRadius});
  addPlaced(surface, place(resolved.root, card));
  surface.drawing.append(render::PopClip{});
  return surface;
}

Surface compact(const ui::View& view, bool leadingRegion, const HostWorld& world,
                ActivityPresentation presentation) {
  const DynamicIslandGeometry& island = islandOf(world, presentation);
  const ui::ResolvedView resolved = ui::resolve(view, islandEnvironment(world));
  Surface surface;
  surface.size = {2 * island.compactRegion.width + island.cameraWidth, island.compactRegion.height};
  const Rect whole{{0, 0}, surface.size};
  const double radius = surface.size.height / 2;
  surface.drawing.append(render::FillRoundedRect{whole, radius, render::SolidPaint{kIslandBlack}});
  const double lens = surface.size.height * 0.36;
  surface.drawing.append(
      render::FillEllipse{Rect{{surface.size.width / 2 + island.cameraWidth / 2 - lens * 1.6,
                                (surface.size.height - lens) / 2},
                               {lens, lens}},
                          render::SolidPaint{kCameraLens}});

  // The leading region sits on the device's leading side of the camera.
  const bool rightToLeft = world.deviceLayoutDirection() == ui::LayoutDirection::rightToLeft;
  const bool atRight = leadingRegion == rightToLeft;
  const Rect region{{atRight ? surface.size.width - island.compactRegion.width : 0, 0},
                    island.compactRegion};
  keepHostValues(surface, resolved);
  addPlaced(surface, place(resolved.root, region));
  return surface;
}

Surface minimal(const ui::View& view, const HostWorld& world) {
  const DynamicIslandGeometry& island = islandOf(world, ActivityPresentation::minimal);
  const ui::ResolvedView resolved = ui::resolve(view, islandEnvironment(world));
  const double width = std::clamp(idealSize(resolved.root, island.minimalMaxWidth).width,
                                  island.minimalMinWidth, island.minimalMaxWidth);
  Surface surface;
  surface.size = {width, island.minimalHeight};
  const Rect whole{{0, 0}, surface.size};
  surface.drawing.append(
      render::FillRoundedRect{whole, surface.size.height / 2, render::SolidPaint{kIslandBlack}});
  keepHostValues(surface, resolved);
  addPlaced(surface, place(resolved.root, whole));
  return surface;
}

Surface expanded(const widgetkit::ActivityPresentations& presentations, const HostWorld& world) {
  const DynamicIslandGeometry& island = islandOf(world, ActivityPresentation::expanded);
  const ui::EnvironmentValues environment = islandEnvironment(world);
  const bool rightToLeft = world.deviceLayoutDirection() == ui::LayoutDirection::rightToLeft;
  const double width = world.device->activityWidth;
  const double sideWidth = (width - 2 * kExpandedPadding - kRestingIslandWidth) / 2;
  const double innerWidth = width - 2 * kExpandedPadding;

  const auto resolveRegion =
      [&](const std::optional<widgetkit::DynamicIslandExpandedRegionView>& region) {
        return region ? std::optional<ui::ResolvedView>(ui::resolve(region->content, environment))
                      : std::nullopt;
      };
  const auto leading = resolveRegion(presentations.expandedLeading);
  const auto trailing = resolveRegion(presentations.expandedTrailing);
  const auto center = resolveRegion(presentations.expandedCenter);
  const auto bottom = resolveRegion(presentations.expandedBottom);

  double rowHeight = kRestingIslandHeight;
  for (const auto* side : {&leading, &trailing}) {
    if (*side) rowHeight = std::max(rowHeight, idealSize((*side)->root, sideWidth).height);
  }
  const double centerHeight = center ? idealSize(center->root, kRestingIslandWidth).height : 0;
  const double bottomHeight = bottom ? idealSize(bottom->root, innerWidth).height : 0;
  const double contentHeight =
      kExpandedTopInset + rowHeight + (centerHeight > 0 ? kExpandedRegionGap + centerHeight : 0) +
      (bottomHeight > 0 ? kExpandedRegionGap + bottomHeight : 0) + kExpandedTopInset;

  Surface surface;
  surface.size = {width,
                  std::clamp(contentHeight, island.expandedMinHeight, island.expandedMaxHeight)};
  const Rect whole{{0, 0}, surface.size};
  surface.drawing.append(
      render::FillRoundedRect{whole, kExpandedCornerRadius, render::SolidPaint{kIslandBlack}});
  surface.drawing.append(render::PushClipRoundedRect{whole, kExpandedCornerRadius});

  const Rect leftBox{{kExpandedPadding, kExpandedTopInset}, {sideWidth, rowHeight}};
  const Rect rightBox{{width - kExpandedPadding - sideWidth, kExpandedTopInset},
                      {sideWidth, rowHeight}};
  if (leading) {
    keepHostValues(surface, *leading);
    addPlaced(surface,
              placeInBox(leading->root, rightToLeft ? rightBox : leftBox, true, rightToLeft));
  }
  if (trailing) {
    keepHostValues(surface, *trailing);
    addPlaced(surface,
              placeInBox(trailing->root, rightToLeft ? leftBox : rightBox, false, rightToLeft));
  }
  double y = kExpandedTopInset + rowHeight;
  if (center) {
    keepHostValues(surface, *center);
    y += kExpandedRegionGap;
    addPlaced(surface,
              place(center->root, Rect{{kExpandedPadding, y}, {innerWidth, centerHeight}}));
    y += centerHeight;
  }
  if (bottom) {
    keepHostValues(surface, *bottom);
    y += kExpandedRegionGap;
    const double height =
        std::min(bottomHeight, std::max(0.0, surface.size.height - y - kExpandedTopInset));
    addPlaced(surface, place(bottom->root, Rect{{kExpandedPadding, y}, {innerWidth, height}}));
  }
  surface.drawing.append(render::PopClip{});
  return surface;
}

}  // namespace

std::optional<ActivityPresentation> activityPresentationNamed(std::string_view name) {
  for (const auto presentation :
       {ActivityPresentation::lockScreen, ActivityPresentation::expanded,
        ActivityPresentation::compactLeading, ActivityPresentation::compactTrailing,
        ActivityPresentation::minimal}) {
    if (nameOf(presentation) == name) return presentation;
  }
  return std::nullopt;
}

std::string_view nameOf(ActivityPresentation presentation) {
  switch (presentation) {
    case ActivityPresentation::lockScreen:
      return "lock-screen";
    case ActivityPresentation::expanded:
      return "expanded";
    case ActivityPresentation::compactLeading:
      return "compact-leading";
    case ActivityPresentation::compactTrailing:
      return "compact-trailing";
    case ActivityPresentation::minimal:
      return "minimal";
  }
  return "";
}

Surface drawWidget(const widgetkit::ErasedEntry& entry, ui::WidgetFamily family,
                   const HostWorld& world) {
  const auto size = world.device->widgetSize(family);
  if (!size)
    throw UsageError("the device has no size for the " + std::string(ui::nameOf(family)) +
                     " family");
  const ui::ResolvedView resolved = ui::resolve(entry.view(), world.environment(family));

  Surface surface;
  surface.size = *size;
  const Rect whole{{0, 0}, *size};
  keepHostValues(surface, resolved);
  surface.drawing.append(render::PushClipRoundedRect{whole, widgetCornerRadius});
  if (resolved.containerBackground) {
    append(surface.drawing, render::drawingOf(layout::layOut(*resolved.containerBackground->content,
                                                             whole, measurer())));
  }
  // From 17.0 the host keeps its default content margins; before, the content has the whole widget.
  const bool margins = world.systemVersion >= foundation::OperatingSystemVersion{17, 0, 0};
  const double inset = margins ? widgetContentMargin : 0;
  const Rect content{{inset, inset}, {size->width - 2 * inset, size->height - 2 * inset}};
  addPlaced(surface, place(resolved.root, content));
  surface.drawing.append(render::PopClip{});
  return surface;
}

Surface drawActivity(const widgetkit::ActivityPresentations& presentations,
                     ActivityPresentation presentation, const HostWorld& world) {
  switch (presentation) {
    case ActivityPresentation::lockScreen:
      return lockScreen(presentations, world);
    case ActivityPresentation::expanded:
      return expanded(presentations, world);
    case ActivityPresentation::compactLeading:
      return compact(presentations.compactLeading, true, world, presentation);
    case ActivityPresentation::compactTrailing:
      return compact(presentations.compactTrailing, false, world, presentation);
    case ActivityPresentation::minimal:
      return minimal(presentations.minimal, world);
  }
  throw UsageError("unknown presentation");
}

ImageFormat imageFormatOf(const std::string& path) {
  const std::string extension = std::filesystem::path(path).extension().string();
  if (extension == ".png" || extension == ".PNG") return ImageFormat::png;
  if (extension == ".svg" || extension == ".SVG") return ImageFormat::svg;
  throw UsageError("--out: cannot tell the image type of \"" + path +
                   "\" (expected a .png or .svg file)");
}

std::string encode(const Surface& surface, ImageFormat format) {
  render::DrawingEngine& engine = render::drawingEngine();
  return format == ImageFormat::png ? engine.encodePng(surface.drawing, surface.size, deviceScale)
                                    : engine.encodeSvg(surface.drawing, surface.size);
}

}  // namespace host
