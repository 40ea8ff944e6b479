/*
 * Turns JSON values into text and geometry into JSON values. The printers differ in the indent
 * they give dump; shownJson rests on compactJson for whatever is not a string, and the frame and
 * size builders pass each number through the same rounding.
 */
#include "workbench/output/json_text.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/foundation/quoted_text.hpp"

namespace host {

using nlohmann::ordered_json;

std::string printedJson(const ordered_json& value) {
  return value.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

std::string compactJson(const ordered_json& value) {
  return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

std::string compactJson(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string shownJson(const nlohmann::json& value) {
  // get_ref throws on a value of another type, so is_string is asked first.
  return value.is_string() ? foundation::quotedText(value.get_ref<const std::string&>())
                           : foundation::escapedText(compactJson(value));
}

// 12.34567 becomes 12345.67, rounds to 12346 and comes back as 12.346.
double roundedToThousandths(double value) {
  return std::round(value * 1000) / 1000;
}

ordered_json frameJson(const foundation::Rect& frame) {
  return {{"x", roundedToThousandths(frame.minX())},
          {"y", roundedToThousandths(frame.minY())},
          {"width", roundedToThousandths(frame.width())},
          {"height", roundedToThousandths(frame.height())}};
}

ordered_json sizeJson(const foundation::Size& size) {
  return {{"width", roundedToThousandths(size.width)},
          {"height", roundedToThousandths(size.height)}};
}

}  // namespace host
