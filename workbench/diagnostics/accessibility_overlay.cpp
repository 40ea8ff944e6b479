/*
 * Builds a new surface showing an already drawn one with an outline and a number on every
 * accessibility element that has a frame, next to a legend of the same numbers. The legend is
 * resolved and measured first, because its size fixes both the sheet's size and the image's place.
 * The sheet, the shifted original drawing, the marks and the legend are then appended in that
 * order, each painting over what came before. Legend rows and marks both count from the element's
 * index in surface.accessibility, which is what keeps them in step.
 */
#include "workbench/diagnostics/accessibility_overlay.hpp"

#include <algorithm>
#include <string>
#include <type_traits>
#include <variant>

#include "platform/layout/layout.hpp"
#include "platform/render/drawing_engine.hpp"
#include "platform/render/laid_out_drawing.hpp"
#include "platform/ui/color.hpp"
#include "platform/ui/font.hpp"
#include "platform/ui/resolved_view.hpp"
#include "platform/ui/view.hpp"

namespace host {

namespace {

using foundation::Point;
using foundation::Rect;
using foundation::RGBA;
using foundation::Size;

// A magenta that stands out on the widget's white, black and brand colours alike.
constexpr RGBA kAccent{0.87, 0.0, 0.45, 1};
constexpr RGBA kSheet{0.949, 0.949, 0.969, 1};  // the page the image and legend sit on
constexpr double kOutline = 1.5;
constexpr double kBadge = 16;
constexpr double kMargin = 12;
// The most a label may take across before it wraps; the badge and the gap beside it come on top.
constexpr double kLegendWidth = 220;

Rect moved(Rect rect, Point by) {
  return {{rect.origin.x + by.x, rect.origin.y + by.y}, rect.size};
}

// Gradient end points share the coordinates of the shape they fill, so they must shift with it or
// the colours would slide across the shape. A solid paint has no position and comes back
// unchanged.
render::Paint moved(render::Paint paint, Point by) {
  if (auto* gradient = std::get_if<render::LinearGradientPaint>(&paint)) {
    gradient->start = {gradient->start.x + by.x, gradient->start.y + by.y};
    gradient->end = {gradient->end.x + by.x, gradient->end.y + by.y};
  }
  return paint;
}

// Every operation of `from`, drawn `by` further along.
void appendMoved(render::DisplayList& to, const render::DisplayList& from, Point by) {
  for (const render::Operation& operation : from.operations()) {
    // The visitor works on a copy, so `from` stays as it was. Each shift is compiled in only for
    // operation types that have the member; one with none of the three is still appended in its
    // place, which keeps clip pushes and pops paired.
    to.append(std::visit(
        [&](auto op) -> render::Operation {
          if constexpr (requires { op.rect; }) op.rect = moved(op.rect, by);
          if constexpr (requires { op.frame; }) op.frame = moved(op.frame, by);
          if constexpr (requires { op.paint; }) op.paint = moved(op.paint, by);
          return op;
        },
        render::Operation(operation)));
  }
}

// The surface reads right to left when most of its text paragraphs do.
bool readsRightToLeft(const render::DisplayList& drawing) {
  // Each drawn text counts once, whatever its length: three right-to-left texts against two give 1
  // and true. A tie, or a drawing without text, gives 0 and reads left to right.
  int balance = 0;
  for (const render::Operation& operation : drawing.operations()) {
    if (const auto* text = std::get_if<render::DrawText>(&operation)) {
      balance += text->request.direction == text::Direction::rightToLeft ? 1 : -1;
    }
  }
  return balance > 0;
}

ui::View badge(std::size_t number) {
  return ui::ZStack({},
                    ui::Circle().fill(ui::Color(ui::Color::RGBColorSpace::sRGB, kAccent.red,
                                                kAccent.green, kAccent.blue)),
                    ui::Text::verbatim(std::to_string(number))
                        .font(ui::Font::system(10, ui::Font::Weight::bold))
                        .foregroundStyle(ui::Color::white()))
      .frame(kBadge, kBadge);
}

ui::View legend(const Surface& surface) {
  std::vector<ui::View> rows;
  // Elements without a frame keep their number here although the image skips them: with three
  // elements and the second off screen, the image shows 1 and 3 and the legend lists all three.
  for (std::size_t i = 0; i < surface.accessibility.size(); ++i) {
    const AccessibilityEntry& element = surface.accessibility[i];
    std::string label = element.label.empty() ? "(no label)" : element.label;
    if (!element.frame) label += " (not on screen)";
    rows.push_back(ui::HStack({.alignment = ui::VerticalAlignment::top, .spacing = 6}, badge(i + 1),
                              ui::Text::verbatim(std::move(label))
                                  .font(ui::Font::system(12))
                                  .foregroundStyle(ui::Color::black())
                                  .frame(ui::FlexibleFrame{.maxWidth = kLegendWidth,
                                                           .alignment = ui::Alignment::leading})));
  }
  if (rows.empty()) {
    rows.push_back(ui::Text("No accessibility elements")
                       .font(ui::Font::system(12))
                       .foregroundStyle(ui::Color::black()));
  }
  return ui::VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 8}, rows);
}

// The strips lie inside the frame, the bottom and right ones pulled back by kOutline: a frame 40
// pt high at y 0 gets its bottom strip at 38.5. They overlap at the corners, which does not show
// because the accent is opaque.
void outline(render::DisplayList& drawing, Rect frame) {
  const RGBA color = kAccent;
  const double w = frame.width(), h = frame.height();
  const Point o = frame.origin;
  for (const Rect edge : {Rect{o, {w, kOutline}}, Rect{{o.x, o.y + h - kOutline}, {w, kOutline}},
                          Rect{o, {kOutline, h}}, Rect{{o.x + w - kOutline, o.y}, {kOutline, h}}}) {
    drawing.append(render::FillRect{edge, render::SolidPaint{color}});
  }
}

}  // namespace

Surface accessibilityOverlay(const Surface& surface, const HostWorld& world) {
  const bool rightToLeft = readsRightToLeft(surface.drawing);
  ui::EnvironmentValues environment = world.environment(ui::WidgetFamily::systemSmall);
  // The legend's look is pinned instead of following the host: its black text needs the light
  // sheet, and a larger text size would change the legend's measure.
  environment.colorScheme = ui::ColorScheme::light;
  environment.layoutDirection =
      rightToLeft ? ui::LayoutDirection::rightToLeft : ui::LayoutDirection::leftToRight;
  environment.dynamicTypeSize = ui::DynamicTypeSize::large;
  const ui::ResolvedView resolved = ui::resolve(legend(surface), environment);
  text::TextMeasurer& measurer = render::drawingEngine().textMeasurer();
  // The 6 is the spacing between badge and label in a legend row, so the two must change together.
  // The width offered is 220 + 16 + 6 = 242 pt.
  const Size legendSize =
      layout::sizeThatFits(resolved.root, kLegendWidth + kBadge + 6, std::nullopt, measurer);

  Surface overlay;
  // Three margins across (left, between, right) and two down. A 170×170 surface with a 200×100
  // legend gives 170 + 200 + 36 = 406 by 170 + 24 = 194.
  overlay.size = {surface.size.width + legendSize.width + 3 * kMargin,
                  std::max(surface.size.height, legendSize.height) + 2 * kMargin};
  const Point imageAt{rightToLeft ? 2 * kMargin + legendSize.width : kMargin, kMargin};
  const Rect legendBox{{rightToLeft ? kMargin : 2 * kMargin + surface.size.width, kMargin},
                       legendSize};

  overlay.drawing.append(render::FillRect{Rect{{0, 0}, overlay.size}, render::SolidPaint{kSheet}});
  appendMoved(overlay.drawing, surface.drawing, imageAt);
  // The marks are gathered in the original surface's coordinates, as the element frames are, and
  // moved once by the image's offset below.
  render::DisplayList marks;
  for (std::size_t i = 0; i < surface.accessibility.size(); ++i) {
    const auto& frame = surface.accessibility[i].frame;
    if (!frame) continue;
    outline(marks, *frame);
    // The number is centred on the frame's leading top corner, so it covers little of what the
    // frame holds; the sheet's margin takes what stands out of the image.
    const double cornerX = rightToLeft ? frame->maxX() : frame->minX();
    // Half the badge falls outside the frame on both axes: a corner at (20, 30) puts the 16 pt box
    // at (12, 22).
    const Rect badgeBox{{cornerX - kBadge / 2, frame->minY() - kBadge / 2}, {kBadge, kBadge}};
    const ui::ResolvedView number = ui::resolve(badge(i + 1), environment);
    render::appendDrawingOf(layout::layOut(number.root, badgeBox, measurer), marks);
  }
  appendMoved(overlay.drawing, marks, imageAt);
  render::appendDrawingOf(layout::layOut(resolved.root, legendBox, measurer), overlay.drawing);
  overlay.accessibility = surface.accessibility;
  return overlay;
}

}  // namespace host
