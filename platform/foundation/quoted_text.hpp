#pragma once

// Text that came from outside (a stored value, a name someone typed, a line of a file) as a
// message shows it: quotes, backslashes, control and formatting characters (bidi overrides
// included) escaped, ill-formed UTF-8 as \xNN, and cut to a number of characters with the full
// length said, so that no input can flood a terminal, reorder it, or hide what follows.

#include <cstddef>
#include <string>
#include <string_view>

namespace foundation {

// In double quotes: `"a\u202Eb"`, `"xxxx…" (104857600 bytes)`.
std::string quotedText(std::string_view bytes, std::size_t maximumCharacters = 64);

// The same escaping and cut without the quotes (so quotes and backslashes stay as they are), for
// names and messages that carry outside bytes: `xxxx… (104857600 bytes)`.
std::string escapedText(std::string_view bytes, std::size_t maximumCharacters = 64);

}  // namespace foundation
