#include "platform/render/cairo/cairo_receiver.hpp"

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
  for (const ui::GradientStop& stop : gradient.stops) {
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
// mask of the whole clip (40% of a medium widget's drawing). A clip to whole pixels is nearly free,
// so the content is clipped to the pixels the shape touches and, at the pop, the pixels the shape
// covers only in part (the four corner squares, and the edge rows and columns when the rect is off
// the pixel grid) are put back as they were, blended by the shape's coverage: the same as drawing
// the content into a group and compositing it once through the shape. Vector surfaces keep a real
// clip path.
bool CairoReceiver::keepEdges(const PushClipRoundedRect& op, OpenClip& clip) {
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
  const auto below = [](double v, int limit) {
    return std::clamp(static_cast<int>(std::floor(v)), 0, limit);
  };
  const auto above = [](double v, int limit) {
    return std::clamp(static_cast<int>(std::ceil(v)), 0, limit);
  };
  // Pixel bounds: the shape's, and its corner squares', split at the middle so that no pixel is
  // in two patches (it would be blended twice).
  const int x0 = below(d.minX(), surfaceWidth), x3 = above(d.maxX(), surfaceWidth);
  const int y0 = below(d.minY(), surfaceHeight), y3 = above(d.maxY(), surfaceHeight);
  const int midX = below(d.midX(), surfaceWidth), midY = below(d.midY(), surfaceHeight);
  const int x1 = std::min(above(d.minX() + r, surfaceWidth), midX);
  const int x2 = std::max(below(d.maxX() - r, surfaceWidth), midX);
  const int y1 = std::min(above(d.minY() + r, surfaceHeight), midY);
  const int y2 = std::max(below(d.maxY() - r, surfaceHeight), midY);
  const bool partialLeft = d.minX() != x0, partialRight = d.maxX() != x3;
  const bool partialTop = d.minY() != y0, partialBottom = d.maxY() != y3;
  const Patch patches[] = {
      {x0, y0, x1 - x0, y1 - y0, {}},
      {x2, y0, x3 - x2, y1 - y0, {}},
      {x0, y2, x1 - x0, y3 - y2, {}},
      {x2, y2, x3 - x2, y3 - y2, {}},
      {x1, y0, partialTop ? x2 - x1 : 0, 1, {}},
      {x1, y3 - 1, partialBottom ? x2 - x1 : 0, 1, {}},
      {x0, y1, partialLeft ? 1 : 0, y2 - y1, {}},
      {x3 - 1, y1, partialRight ? 1 : 0, y2 - y1, {}},
  };
  cairo_surface_flush(target);
  const unsigned char* data = cairo_image_surface_get_data(target);
  const int stride = cairo_image_surface_get_stride(target);
  for (const Patch& area : patches) {
    if (area.width <= 0 || area.height <= 0) continue;
    Patch patch = area;
    patch.prior.resize(static_cast<std::size_t>(patch.width) * patch.height);
    for (int row = 0; row < patch.height; ++row)
      std::memcpy(&patch.prior[static_cast<std::size_t>(row) * patch.width],
                  data + static_cast<std::ptrdiff_t>(patch.y + row) * stride + patch.x * 4,
                  static_cast<std::size_t>(patch.width) * 4);
    clip.patches.push_back(std::move(patch));
  }
  cairo_save(cr_);
  cairo_identity_matrix(cr_);
  cairo_rectangle(cr_, x0, y0, x3 - x0, y3 - y0);
  cairo_clip(cr_);
  cairo_set_matrix(cr_, &m);
  return true;
}

void CairoReceiver::restoreEdges(const OpenClip& clip) {
  cairo_save(cr_);
  cairo_identity_matrix(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
  for (const Patch& patch : clip.patches) {
    cairo_surface_t* prior = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(patch.prior.data())),
        CAIRO_FORMAT_ARGB32, patch.width, patch.height, patch.width * 4);
    cairo_save(cr_);
    cairo_rectangle(cr_, patch.x, patch.y, patch.width, patch.height);
    cairo_clip(cr_);
    // The patch less the rounded rect: what lies outside the shape.
    cairo_rectangle(cr_, patch.x, patch.y, patch.width, patch.height);
    roundedRectPath(clip.deviceRect, clip.deviceRadius);
    cairo_set_source_surface(cr_, prior, patch.x, patch.y);
    cairo_fill(cr_);
    cairo_restore(cr_);
    cairo_surface_destroy(prior);
  }
  cairo_restore(cr_);
}

void CairoReceiver::pushClipRoundedRect(const PushClipRoundedRect& op) {
  OpenClip clip;
  clip.edgesKept = keepEdges(op, clip);
  if (!clip.edgesKept) {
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
  if (clip.edgesKept) restoreEdges(clip);
}

}  // namespace render
