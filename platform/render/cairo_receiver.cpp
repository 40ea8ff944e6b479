#include "platform/render/cairo_receiver.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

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
  while (!clips_.empty()) popClip({});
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

// On an image, a clip with curved edges makes pixman composite every later operation through a
// mask of the whole clip (40% of a medium widget's drawing). A rectangle clip is nearly free, so
// the content is clipped to the rect and, at the pop, the pixels outside the arcs in the four
// corner squares are put back as they were, blended by the arcs' coverage as a clip would.
// Vector surfaces keep a real clip path.
bool CairoReceiver::keepCorners(const PushClipRoundedRect& op, OpenClip& clip) {
  cairo_surface_t* target = cairo_get_group_target(cr_);
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32 || !drawable(op.rect) ||
      !std::isfinite(op.radius) || op.radius <= 0)
    return false;
  cairo_matrix_t m;
  cairo_get_matrix(cr_, &m);
  if (m.xy != 0 || m.yx != 0 || m.xx != m.yy || m.xx <= 0) return false;  // scale and move only
  const double radius = std::min(op.radius, std::min(op.rect.width(), op.rect.height()) / 2);
  clip.deviceRect = {{m.xx * op.rect.minX() + m.x0, m.yy * op.rect.minY() + m.y0},
                     {m.xx * op.rect.width(), m.yy * op.rect.height()}};
  clip.deviceRadius = m.xx * radius;
  const foundation::Rect& d = clip.deviceRect;
  const double r = clip.deviceRadius;
  const int surfaceWidth = cairo_image_surface_get_width(target);
  const int surfaceHeight = cairo_image_surface_get_height(target);
  cairo_surface_flush(target);
  const unsigned char* data = cairo_image_surface_get_data(target);
  const int stride = cairo_image_surface_get_stride(target);
  for (const auto& [cx, cy] : {std::pair{d.minX(), d.minY()},
                               {d.maxX() - r, d.minY()},
                               {d.minX(), d.maxY() - r},
                               {d.maxX() - r, d.maxY() - r}}) {
    Corner corner;
    corner.x = std::clamp(static_cast<int>(std::floor(cx)), 0, surfaceWidth);
    corner.y = std::clamp(static_cast<int>(std::floor(cy)), 0, surfaceHeight);
    corner.width = std::clamp(static_cast<int>(std::ceil(cx + r)), 0, surfaceWidth) - corner.x;
    corner.height = std::clamp(static_cast<int>(std::ceil(cy + r)), 0, surfaceHeight) - corner.y;
    if (corner.width <= 0 || corner.height <= 0) continue;
    corner.prior.resize(static_cast<std::size_t>(corner.width) * corner.height);
    for (int row = 0; row < corner.height; ++row)
      std::memcpy(&corner.prior[static_cast<std::size_t>(row) * corner.width],
                  data + static_cast<std::ptrdiff_t>(corner.y + row) * stride + corner.x * 4,
                  static_cast<std::size_t>(corner.width) * 4);
    clip.corners.push_back(std::move(corner));
  }
  cairo_save(cr_);
  cairo_rectangle(cr_, op.rect.minX(), op.rect.minY(), op.rect.width(), op.rect.height());
  cairo_clip(cr_);
  return true;
}

void CairoReceiver::restoreCorners(const OpenClip& clip) {
  cairo_save(cr_);
  cairo_identity_matrix(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
  for (const Corner& corner : clip.corners) {
    cairo_surface_t* prior = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(corner.prior.data())),
        CAIRO_FORMAT_ARGB32, corner.width, corner.height, corner.width * 4);
    cairo_save(cr_);
    cairo_rectangle(cr_, corner.x, corner.y, corner.width, corner.height);
    cairo_clip(cr_);
    // The square less the rounded rect: what lies outside the arc.
    cairo_rectangle(cr_, corner.x, corner.y, corner.width, corner.height);
    roundedRectPath(clip.deviceRect, clip.deviceRadius);
    cairo_set_source_surface(cr_, prior, corner.x, corner.y);
    cairo_fill(cr_);
    cairo_restore(cr_);
    cairo_surface_destroy(prior);
  }
  cairo_restore(cr_);
}

void CairoReceiver::pushClipRoundedRect(const PushClipRoundedRect& op) {
  OpenClip clip;
  clip.cornersKept = keepCorners(op, clip);
  if (!clip.cornersKept) {
    cairo_save(cr_);
    if (drawable(op.rect)) {
      roundedRectPath(op.rect, op.radius);
    } else {
      cairo_new_path(cr_);  // an empty clip: nothing shows until the pop
    }
    cairo_clip(cr_);
  }
  clips_.push_back(std::move(clip));
}

void CairoReceiver::popClip(const PopClip&) {
  if (clips_.empty()) return;  // DisplayList already refuses it
  const OpenClip clip = std::move(clips_.back());
  clips_.pop_back();
  cairo_restore(cr_);
  if (clip.cornersKept) restoreCorners(clip);
}

}  // namespace render
