#include "platform/render/cairo_receiver.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace render {

namespace {

// Shapes with no area or with a coordinate that is not a number draw nothing: Cairo would put the
// whole context in an error state for a NaN and lose the drawing.
bool drawable(const foundation::Rect& r) {
  return std::isfinite(r.minX()) && std::isfinite(r.minY()) && std::isfinite(r.width()) &&
         std::isfinite(r.height()) && r.width() > 0 && r.height() > 0;
}

double clamped(double v) {
  return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0;
}

}  // namespace

CairoReceiver::CairoReceiver(cairo_t* cr, double scale, text::PangoTextMeasurer& measurer)
    : cr_(cr), measurer_(measurer) {
  cairo_save(cr_);
  cairo_scale(cr_, scale, scale);
}

CairoReceiver::~CairoReceiver() {
  for (; openClips_ > 0; --openClips_) cairo_restore(cr_);
  cairo_restore(cr_);
}

void CairoReceiver::setPaint(const Paint& paint) {
  if (const auto* solid = std::get_if<SolidPaint>(&paint)) {
    const foundation::RGBA& c = solid->color;
    cairo_set_source_rgba(cr_, clamped(c.red), clamped(c.green), clamped(c.blue), clamped(c.alpha));
    return;
  }
  const auto& gradient = std::get<LinearGradientPaint>(paint);
  cairo_pattern_t* pattern = cairo_pattern_create_linear(gradient.start.x, gradient.start.y,
                                                         gradient.end.x, gradient.end.y);
  for (const GradientStop& stop : gradient.stops) {
    const foundation::RGBA& c = stop.color;
    cairo_pattern_add_color_stop_rgba(pattern, clamped(stop.location), clamped(c.red),
                                      clamped(c.green), clamped(c.blue), clamped(c.alpha));
  }
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_set_source(cr_, pattern);
  cairo_pattern_destroy(pattern);
}

void CairoReceiver::roundedRectPath(const foundation::Rect& r, double radius) {
  const double limit = std::min(r.width(), r.height()) / 2;
  radius = std::isfinite(radius) ? std::clamp(radius, 0.0, limit) : 0;
  constexpr double quarter = std::numbers::pi / 2;
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, r.maxX() - radius, r.minY() + radius, radius, -quarter, 0);
  cairo_arc(cr_, r.maxX() - radius, r.maxY() - radius, radius, 0, quarter);
  cairo_arc(cr_, r.minX() + radius, r.maxY() - radius, radius, quarter, 2 * quarter);
  cairo_arc(cr_, r.minX() + radius, r.minY() + radius, radius, 2 * quarter, 3 * quarter);
  cairo_close_path(cr_);
}

void CairoReceiver::fillRect(const FillRect& op) {
  if (!drawable(op.rect)) return;
  cairo_rectangle(cr_, op.rect.minX(), op.rect.minY(), op.rect.width(), op.rect.height());
  setPaint(op.paint);
  cairo_fill(cr_);
}

void CairoReceiver::fillRoundedRect(const FillRoundedRect& op) {
  if (!drawable(op.rect)) return;
  roundedRectPath(op.rect, op.cornerRadius);
  setPaint(op.paint);
  cairo_fill(cr_);
}

void CairoReceiver::fillEllipse(const FillEllipse& op) {
  if (!drawable(op.rect)) return;
  cairo_save(cr_);
  cairo_translate(cr_, op.rect.midX(), op.rect.midY());
  cairo_scale(cr_, op.rect.width() / 2, op.rect.height() / 2);
  cairo_new_path(cr_);
  cairo_arc(cr_, 0, 0, 1, 0, 2 * std::numbers::pi);
  cairo_restore(cr_);  // the path stays; the paint below is in points again
  setPaint(op.paint);
  cairo_fill(cr_);
}

void CairoReceiver::drawText(const DrawText& op) {
  if (!std::isfinite(op.frame.minX()) || !std::isfinite(op.frame.minY()) ||
      !std::isfinite(op.frame.width()) || !std::isfinite(op.frame.height()))
    return;
  const foundation::RGBA& c = op.color;
  measurer_.drawText(cr_, op.request, op.frame,
                     {clamped(c.red), clamped(c.green), clamped(c.blue), clamped(c.alpha)});
}

void CairoReceiver::pushClipRoundedRect(const PushClipRoundedRect& op) {
  cairo_save(cr_);
  ++openClips_;
  if (drawable(op.rect)) {
    roundedRectPath(op.rect, op.radius);
  } else {
    cairo_new_path(cr_);  // an empty clip: nothing shows until the pop
  }
  cairo_clip(cr_);
}

void CairoReceiver::popClip(const PopClip&) {
  if (openClips_ == 0) return;  // DisplayList already refuses it
  cairo_restore(cr_);
  --openClips_;
}

}  // namespace render
