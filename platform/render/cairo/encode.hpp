#pragma once

// A display list as the bytes of a PNG or an SVG file; the host writes them out itself. The Cairo
// painter is these, done here rather than forwarded to.

#include <string>

#include "platform/foundation/geometry.hpp"
#include "platform/render/display_list.hpp"
#include "platform/render/image.hpp"
#include "platform/render/painter.hpp"
#include "platform/text/pango/pango_text_measurer.hpp"

namespace render {

// round(points * scale) pixels on each side. Throws std::invalid_argument for a size or scale that
// gives no pixel (or more than Cairo's 32767 on a side), std::runtime_error when drawing fails.
std::string encodePng(const DisplayList& list, foundation::Size pointSize, double scale = 3);
std::string encodePng(const DisplayList& list, foundation::Size pointSize, double scale,
                      text::PangoTextMeasurer& measurer);

// The pixels encodePng writes, before encoding; the second into `image`, reusing its memory.
Image rasterize(const DisplayList& list, foundation::Size pointSize, double scale,
                text::PangoTextMeasurer& measurer);
void rasterize(const DisplayList& list, foundation::Size pointSize, double scale,
               text::PangoTextMeasurer& measurer, Image& image);
// Painter::drawsExactly.
bool drawsExactly(const DisplayList& list, foundation::Size pointSize, double scale,
                  text::PangoTextMeasurer& measurer, const Image& expected, Image& image);

// The same drawing as the PNG, in points, plus the text of every DrawText as invisible, selectable
// <text> (see svg_text.hpp).
std::string encodeSvg(const DisplayList& list, foundation::Size pointSize);
std::string encodeSvg(const DisplayList& list, foundation::Size pointSize,
                      text::PangoTextMeasurer& measurer);

// The painter of the functions above with text::PangoTextMeasurer::shared(), and of png_writer.hpp
// and animated_png.hpp. Process-wide and thread-safe.
Painter& cairoPainter();

}  // namespace render
