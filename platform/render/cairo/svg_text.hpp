#pragma once

// The text layer of an SVG: Cairo draws glyphs as outlines, so each drawn text also goes in as an
// invisible <text> element over its lines, which viewers can select and tests and tools can search.

#include <string>
#include <string_view>
#include <vector>

#include "platform/render/display_list.hpp"
#include "platform/text/pango/pango_text_measurer.hpp"

namespace render {

// `text` fit for XML character data and attribute values whatever it holds: ill-formed UTF-8 as
// U+FFFD, characters XML 1.0 forbids (C0 controls but tab, line feed and carriage return; U+FFFE,
// U+FFFF) dropped, and & < > " ' as entities. Bidi controls are legal and stay.
std::string xmlEscaped(std::string_view text);

// A <text> element with one <tspan> per shown line; its character data is the shown text.
std::string svgTextElement(const DrawText& op, const std::vector<text::ShownLine>& lines,
                           std::string_view fontFamily);

}  // namespace render
