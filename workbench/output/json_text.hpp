#pragma once

// JSON as the workbench prints it. Callers build a value and hand it here: this is the one unit
// that instantiates the printer, and every document and answer comes out in the same shape.

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/foundation/geometry.hpp"

namespace host {

// Indented by two spaces, with a final newline: files, `inspect`, `doctor --json` and the other
// commands' output. Texts the host shows may hold anything a store held: what is not UTF-8 is
// replaced (U+FFFD) rather than refused.
std::string printedJson(const nlohmann::ordered_json& value);

// One line and no newline, with the same replacement: the preview's answers, values quoted in a
// page or a message.
std::string compactJson(const nlohmann::ordered_json& value);
std::string compactJson(const nlohmann::json& value);

// A value of an input file as an error shows it: a text quoted, anything else as one line of JSON,
// either escaped and cut to 64 characters (foundation/quoted_text.hpp).
std::string shownJson(const nlohmann::json& value);

// Points (and seconds) to three decimals keep the JSON readable and stable across platforms'
// last-bit noise.
double roundedToThousandths(double value);
// {"x", "y", "width", "height"} and {"width", "height"}, rounded.
nlohmann::ordered_json frameJson(const foundation::Rect& frame);
nlohmann::ordered_json sizeJson(const foundation::Size& size);

}  // namespace host
