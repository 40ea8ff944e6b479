#pragma once

// The lines the command line prints on stderr, "toval-widgets: error: ...", with what they quote
// (arguments, paths, stored bytes) escaped by the doctor's escaping: a control or bidi character in
// an argument cannot colour, move or reorder the terminal, and a line stays one line.

#include <string>
#include <string_view>

namespace host {

// "error", "warning" or "note".
std::string messageLine(std::string_view level, std::string_view message);

// An argument as a message quotes it: in double quotes, escaped, and cut to 64 characters, so a
// megabyte given on the command line makes a short line.
std::string quotedArgument(std::string_view argument);
// The same without the quotes, for a word that reads on its own ("abc is not a number").
std::string shownArgument(std::string_view argument);

}  // namespace host
