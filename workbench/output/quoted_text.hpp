#pragma once

// Text from outside (a file's key, a value, a name given on the command line) as an error quotes
// it: in double quotes, control and formatting characters escaped, ill-formed UTF-8 as \xNN, and
// cut to 64 characters with the full length said, so a megabyte of input makes a short line that
// cannot colour or reorder a terminal.

#include <string>
#include <string_view>

namespace host {

inline constexpr std::size_t longestQuote = 64;

std::string quotedInput(std::string_view text);

}  // namespace host
