#pragma once

// What changed between two `inspect` documents of one presentation, in words a reviewer reads
// beside the pixel diff: `Text "18" → "19"`, `frame of Circle moved 2 pt left`,
// `colour of Text "…" #0F7B63FF → #46D3B0FF`.

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// From the recorded file's text to the document drawn now, compared as its file would read back.
// In tree order, at most `most` lines (the last then says how many more there are). A node that
// moves with its parent is not named again: only its own move is. Throws std::invalid_argument
// saying why when `reference` is not an inspect document (not JSON, nested deeper than one of ours
// can be, no tree) or `actual` is none; any other JSON, whatever its members hold, is compared.
std::vector<std::string> treeDifferences(std::string_view reference,
                                         const nlohmann::ordered_json& actual,
                                         std::size_t most = 30);

// Whether `document` is an inspect document as the gate records one: an object with the surface's
// size, tree and accessibility elements. Anything else in a references folder is not ours.
bool isInspectionDocument(std::string_view document);

}  // namespace host
