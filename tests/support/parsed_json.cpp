/*
 * Both functions parse with exceptions turned off; the throwing one tests for the discarded value
 * and quotes at most 300 bytes, with an ellipsis when the text is longer.
 */
#include "tests/support/parsed_json.hpp"

#include <stdexcept>
#include <string>

namespace toval_test {

nlohmann::json parsedJson(std::string_view text) {
  nlohmann::json value = parsedJsonOrDiscarded(text);
  if (value.is_discarded()) {
    constexpr std::size_t kQuoted = 300;
    throw std::invalid_argument("not JSON: " + std::string(text.substr(0, kQuoted)) +
                                (text.size() > kQuoted ? "…" : ""));
  }
  return value;
}

nlohmann::json parsedJsonOrDiscarded(std::string_view text) {
  return nlohmann::json::parse(text, nullptr, false);
}

}  // namespace toval_test
