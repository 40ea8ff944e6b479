#pragma once

// JSON from a file a person wrote, checked before it is trusted: the parser's tree would follow
// any nesting (an events file nested 200,000 deep crashed the process while its error was
// printed), keeps one of two equal keys without a word, and reports a number beyond a double in
// the library's words, quoting all of it.

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <string_view>

namespace host {

// The document in `text`. Throws InputError, one short line with the line number, for what is
// not JSON, containers nested deeper than `maximumDepth` (the top level is 1), a key given twice
// in one object (quoted), and a number beyond a double's range; nothing is built before the text
// has passed.
nlohmann::json checkedJson(std::string_view text, std::size_t maximumDepth);

}  // namespace host
