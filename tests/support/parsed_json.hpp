#pragma once

// The one JSON parser of the tests: what a program printed, a file it wrote, an answer it gave.
// Parsing is instantiated in parsed_json.cpp alone, not in every test that reads JSON.

#include <nlohmann/json.hpp>
#include <string_view>

namespace toval_test {

// Throws std::invalid_argument, quoting the start of `text`, when it is not JSON: the test fails
// there, saying what it was given.
nlohmann::json parsedJson(std::string_view text);

// A discarded value (is_discarded()) rather than a throw, for a test that checks the outcome.
nlohmann::json parsedJsonOrDiscarded(std::string_view text);

}  // namespace toval_test
