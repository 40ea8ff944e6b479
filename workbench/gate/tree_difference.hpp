#pragma once

// What changed between two `inspect` documents of one presentation, in words a reviewer reads
// beside the pixel diff: `Text "18" → "19"`, `frame of Circle moved 2 pt left`,
// `colour of Text "…" #0F7B63FF → #46D3B0FF`.

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// One difference, as data beside its words, so that snapshots that change alike can be told.
struct TreeEdit {
  // What is shown: a text, an accessibility label, a text's colour, a shape's fill, a font's
  // weight, a node of another kind, a node added or removed, the tap link. What follows from it:
  // geometry (the surface's size, frames, a font's size alone). other: any other key of the
  // document (its findings, its host values).
  enum class Aspect {
    text,
    label,
    colour,
    fill,
    weight,
    kind,
    added,
    removed,
    link,
    geometry,
    other
  };

  Aspect aspect;
  std::string from, to;  // what is shown before and after, unquoted; empty for none or geometry
  std::string words;     // `Text "18" → "19"`

  friend bool operator==(const TreeEdit&, const TreeEdit&) = default;
};

// Whether an edit changes what is shown rather than where.
bool isContent(TreeEdit::Aspect aspect);

// Every difference in tree order. A node that moves with its parent is not named again: only its
// own move is. A document's schemaVersion is not compared. Throws std::invalid_argument saying why
// when `reference` is not an inspect document (not JSON, nested deeper than one of ours can be, no
// size, tree or accessibility elements); any other JSON, whatever its members hold, is compared,
// its texts cut to 80 characters.
std::vector<TreeEdit> treeEdits(std::string_view reference, const nlohmann::ordered_json& actual);
std::vector<TreeEdit> treeEdits(std::string_view reference, const std::string& actual);

// The words of at most `most` edits (the last line then says how many more there are).
std::vector<std::string> differenceWords(const std::vector<TreeEdit>& edits, std::size_t most = 30);

// treeEdits' words. The drawn document is compared as its file would read back.
std::vector<std::string> treeDifferences(std::string_view reference,
                                         const nlohmann::ordered_json& actual,
                                         std::size_t most = 30);
std::vector<std::string> treeDifferences(std::string_view reference, const std::string& actual,
                                         std::size_t most = 30);

// Whether `document` is an inspect document as the gate records one: an object with the surface's
// size, tree and accessibility elements. Anything else in a references folder is not ours.
bool isInspectionDocument(std::string_view document);

}  // namespace host
