#pragma once

// The lines the command line prints on stderr, "toval-widgets: error: ...", escaped as
// foundation::quotedText quotes what they carry (arguments, paths, stored bytes): a control or
// bidi character in an argument cannot colour, move or reorder the terminal, and a line stays one
// line.

#include <string>
#include <string_view>

namespace host {

// "error", "warning" or "note".
std::string messageLine(std::string_view level, std::string_view message);

}  // namespace host
