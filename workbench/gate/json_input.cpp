/*
 * Parses JSON text while a callback watches the parser's events, so that nesting and repeated keys
 * are caught during the parse and not on the finished document. The callback keeps a stack of key
 * sets, one for each object still open. The parser's own failures are caught and reworded as
 * InputError, a syntax error with its byte offset turned into a line and a column.
 */
#include "workbench/gate/json_input.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/quoted_text.hpp"
#include "platform/host/errors.hpp"

namespace host {
namespace {

using nlohmann::json;

// "line 3, column 14" of the byte nlohmann counts from 1 (the one it stopped at).
std::string placeOf(std::string_view text, std::size_t byte) {
  const std::string_view before = text.substr(0, std::min(byte > 0 ? byte - 1 : 0, text.size()));
  const std::size_t lineStart = before.rfind('\n');
  const auto line = 1 + std::count(before.begin(), before.end(), '\n');
  const std::size_t column =
      before.size() - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

json parsedJsonInput(std::string_view text, int deepest) {
  std::vector<std::set<std::string, std::less<>>> keys;  // of each object being read
  const json::parser_callback_t check = [&](int depth, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
      case json::parse_event_t::array_start:
        // The depth is the number of levels already open: with `deepest` 2, depths 0 and 1 pass
        // and the third level is refused.
        if (depth >= deepest) {
          throw InputError("nests lists and objects deeper than " + std::to_string(deepest) +
                           " levels");
        }
        if (event == json::parse_event_t::object_start) keys.emplace_back();
        break;
      case json::parse_event_t::key:
        // The top set is the innermost open object's; lists push none.
        if (!keys.back().insert(parsed.get_ref<const std::string&>()).second) {
          throw InputError("the key " +
                           foundation::quotedText(parsed.get_ref<const std::string&>()) +
                           " is given twice");
        }
        break;
      case json::parse_event_t::object_end:
        keys.pop_back();
        break;
      default:
        break;
    }
    return true;
  };
  try {
    return json::parse(text, check);
  } catch (const json::parse_error& error) {
    throw InputError("not JSON (a syntax error at " + placeOf(text, error.byte) + ")");
  } catch (const json::out_of_range&) {
    throw InputError("a number in it is beyond what a double holds (about 1.8e308)");
  }
}

}  // namespace host
