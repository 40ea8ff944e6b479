/*
 * Turns a laid-out tree into a display list by a recursive walk in which each node adds its fill,
 * then its text, then its children. Frames are copied with no offset added on the way down, so
 * they must already share the root's coordinates.
 */
#include "platform/render/laid_out_drawing.hpp"

namespace render {
namespace {

Paint paintOf(const layout::Fill& fill) {
  if (const auto* color = std::get_if<foundation::RGBA>(&fill)) return SolidPaint{*color};
  // Whatever is not a plain colour must be a gradient: std::get throws std::bad_variant_access
  // otherwise.
  const auto& gradient = std::get<layout::AbsoluteGradient>(fill);
  return LinearGradientPaint{gradient.stops, gradient.start, gradient.end};
}

}  // namespace

void appendDrawingOf(const layout::LaidOutNode& node, DisplayList& list) {
  if (node.fill) {
    if (node.shape == layout::FillShape::ellipse) {
      list.append(FillEllipse{node.frame, paintOf(*node.fill)});
    } else {
      list.append(FillRect{node.frame, paintOf(*node.fill)});
    }
  }
  // The request is the one measured, so the drawer finds the same lines, scale and truncation.
  if (node.text) list.append(DrawText{node.text->request, node.frame, node.text->color});
  for (const auto& child : node.children) appendDrawingOf(child, list);
}

DisplayList drawingOf(const layout::LaidOutNode& root) {
  DisplayList list;
  appendDrawingOf(root, list);
  return list;
}

}  // namespace render
