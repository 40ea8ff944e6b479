#pragma once

// JSON from files anyone may write (suite files, references), read within bounds. nlohmann parses
// iteratively but copies, compares and prints recursively (a suite file nested 100,000 deep took
// the process down), and keeps the last of a key given twice without a word.

#include <nlohmann/json.hpp>
#include <string_view>

namespace host {

// The document of `text`. Throws InputError, in a line of our own, for text that is not JSON (with
// its line and column), that nests lists and objects deeper than `deepest` levels (refused as the
// parser meets the level, before anything in it is read), that gives a key of an object twice
// (named, quoted by foundation::quotedText), or that holds a number beyond a double.
nlohmann::json parsedJsonInput(std::string_view text, int deepest);

}  // namespace host
