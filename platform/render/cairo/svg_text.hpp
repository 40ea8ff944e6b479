#pragma once

// The text layer of an SVG: Cairo draws glyphs as outlines, so each drawn text also goes in as an
// invisible <text> element over its lines, which viewers can select and tests and tools can search.

#include <string>
#include <string_view>
#include <vector>

#include "platform/render/display_list.hpp"
#include "platform/text/pango/pango_text_measurer.hpp"

namespace render {

// A <text> element with one <tspan> per shown line; its character data is the shown text, and it
// and the font family are escaped by foundation::markupEscaped, dropping what XML cannot carry.
std::string svgTextElement(const DrawText& op, const std::vector<text::ShownLine>& lines,
                           std::string_view fontFamily);

}  // namespace render
