#pragma once

// A display list as the bytes of a PNG or an SVG file; the host writes them out itself.

#include <string>

#include "platform/foundation/geometry.hpp"
#include "platform/render/display_list.hpp"
#include "platform/render/image.hpp"
#include "platform/text/pango/pango_text_measurer.hpp"

namespace render {

// round(points * scale) pixels on each side. Throws std::invalid_argument for a size or scale that
// gives no pixel (or more than Cairo's 32767 on a side), std::runtime_error when drawing fails.
std::string encodePng(const DisplayList& list, foundation::Size pointSize, double scale = 3);
std::string encodePng(const DisplayList& list, foundation::Size pointSize, double scale,
                      text::PangoTextMeasurer& measurer);

// The pixels encodePng writes, before encoding.
Image rasterize(const DisplayList& list, foundation::Size pointSize, double scale,
                text::PangoTextMeasurer& measurer);

// The same drawing as the PNG, in points, plus the text of every DrawText as invisible, selectable
// <text> (see svg_text.hpp).
std::string encodeSvg(const DisplayList& list, foundation::Size pointSize);
std::string encodeSvg(const DisplayList& list, foundation::Size pointSize,
                      text::PangoTextMeasurer& measurer);

}  // namespace render
