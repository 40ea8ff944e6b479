/*
 * Compares two inspect documents and lists what differs as edits, each with its own sentence. The
 * reference text is parsed and checked for shape, the drawn document is brought to the form it
 * would read back in, and the two are then walked together: size and link, the view tree from its
 * root, the accessibility elements, and last the remaining top-level keys. Differ gathers the
 * edits in that order and hands each parent's displacement down the tree, so that a node is
 * reported only for its own move.
 */
#include "workbench/gate/tree_difference.hpp"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/foundation/unicode.hpp"
#include "platform/host/errors.hpp"
#include "workbench/output/json_text.hpp"
#include "workbench/time/checked_json.hpp"

namespace host {
namespace {

using nlohmann::json;

// Points as the inspect document rounds them: three decimals, trailing zeros dropped.
std::string points(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", roundedToThousandths(value));
  std::string shown = text;
  // The decimal point stops the erasing before the zeros of the whole part: 12.500 becomes 12.5,
  // while 10.000 becomes "10." and then 10.
  shown.erase(shown.find_last_not_of('0') + 1);
  if (shown.back() == '.') shown.pop_back();
  // A negative zero prints as -0.000 and is stripped to -0, which would read as a change of sign.
  return shown == "-0" ? "0" : shown;
}

// A reference may hold any JSON where the gate wrote an object, a string or a number: every
// reading below takes what is there or nothing, so a comparison never throws.
const json& member(const json& value, const char* key) {
  // Static, because the caller gets a reference that must outlive this call. Null stands for a
  // missing key and for a value that is not an object, so lookups can be chained, and a missing
  // key equals one that holds null.
  static const json none;
  if (!value.is_object()) return none;
  const auto found = value.find(key);
  return found != value.end() ? *found : none;
}

const json& arrayOf(const json& value) {
  static const json none = json::array();
  return value.is_array() ? value : none;
}

// At most 80 characters of a text (a reference may hold a megabyte of one, named in many lines).
std::string cut(std::string text) {
  constexpr std::size_t kMost = 80;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so the cut falls
    // between characters. A text of exactly 80 characters comes back whole; the start of the 81st
    // ends it.
    const bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (starts && characters++ == kMost) return text.substr(0, i) + "…";
  }
  return text;
}

std::string quoted(const json& value) {
  // The text is cut before the closing mark is added, so a long one still ends in a quotation
  // mark. The string "18" keeps its marks and the number 18 has none, which tells them apart.
  return value.is_string() ? "\"" + cut(value.get<std::string>()) + "\"" : cut(compactJson(value));
}

std::string shown(const json& value) {
  if (value.is_null()) return "none";
  if (value.is_string()) return cut(value.get<std::string>());
  return cut(compactJson(value));
}

std::string textOf(const json& value, const char* key, const char* otherwise = "") {
  const json& found = member(value, key);
  return found.is_string() ? found.get<std::string>() : otherwise;
}

std::string labelOf(const json& node) {
  // A node without a kind is called "node". The kind and the text are cut separately, so a long
  // kind cannot push the text out of the label.
  std::string label = cut(textOf(node, "kind", "node"));
  if (const json& text = member(node, "text"); !text.is_null()) label += " " + quoted(text);
  return label;
}

double number(const json& object, const char* key) {
  const json& found = member(object, key);
  // A missing or non-numeric member counts as 0, so a node without a frame is compared as one of
  // no size at the origin.
  return found.is_number() ? found.get<double>() : 0;
}

const json& childrenOf(const json& node) {
  return arrayOf(member(node, "children"));
}

using Aspect = TreeEdit::Aspect;

// Holds the edits of one comparison. node compares two nodes already matched and children matches
// the nodes below them; the two call each other down the tree, and the edits come out in the order
// of that walk.
class Differ {
 public:
  void add(Aspect aspect, std::string from, std::string to, std::string words) {
    edits_.push_back({aspect, std::move(from), std::move(to), std::move(words)});
  }

  // `parentMove`: how far the parents moved, so that a child that moves with them is not named.
  void node(const json& reference, const json& actual, double parentDx, double parentDy) {
    const std::string label = labelOf(reference);
    // Nodes of different kinds are not compared further, and nothing below them is visited.
    // children pairs only nodes of equal kind, so this can happen only at the root.
    if (member(reference, "kind") != member(actual, "kind")) {
      add(Aspect::kind, label, labelOf(actual), label + " → " + labelOf(actual));
      return;
    }
    if (member(reference, "text") != member(actual, "text")) {
      add(Aspect::text, shown(member(reference, "text")), shown(member(actual, "text")),
          label + " → " + quoted(member(actual, "text")));
    }
    const json& from = member(reference, "frame");
    const json& to = member(actual, "frame");
    const double dx = number(to, "x") - number(from, "x");
    const double dy = number(to, "y") - number(from, "y");
    // The parent's displacement is taken off: when the parent moved 4 to the right, a child going
    // from x 10 to 14 has no move of its own, and one going from 10 to 12 moved 2 pt left.
    // Rounding keeps floating-point residue from counting as a move.
    const double ownDx = roundedToThousandths(dx - parentDx);
    const double ownDy = roundedToThousandths(dy - parentDy);
    if (ownDx != 0 || ownDy != 0) {
      std::string move;
      if (ownDx != 0) move += points(std::abs(ownDx)) + " pt " + (ownDx < 0 ? "left" : "right");
      if (ownDy != 0) {
        move += std::string(move.empty() ? "" : ", ") + points(std::abs(ownDy)) + " pt " +
                (ownDy < 0 ? "up" : "down");
      }
      add(Aspect::geometry, {}, {}, "frame of " + label + " moved " + move);
    }
    if (number(from, "width") != number(to, "width") ||
        number(from, "height") != number(to, "height")) {
      add(Aspect::geometry, {}, {},
          "frame of " + label + " resized " + points(number(from, "width")) + "×" +
              points(number(from, "height")) + " → " + points(number(to, "width")) + "×" +
              points(number(to, "height")) + " pt");
    }
    for (const auto& [key, words] :
         {std::pair{"color", "colour"}, std::pair{"fill", "fill"}, std::pair{"font", "font"}}) {
      const json& before = member(reference, key);
      const json& after = member(actual, key);
      if (before == after) continue;
      // key is a const char*, so it is made a string to compare the characters rather than the
      // pointers.
      if (std::string(key) == "font") {
        const auto font = [](const json& f) {
          return f.is_object() ? points(number(f, "size")) + " " + cut(textOf(f, "weight"))
                               : "none";
        };
        const auto weight = [](const json& f) {
          return f.is_object() ? cut(textOf(f, "weight")) : std::string("none");
        };
        // A size alone follows the room a text has (a scaled-down text); a weight is chosen.
        const bool weightChanged = weight(before) != weight(after);
        // From 17 regular to 15 regular is geometry with empty from and to; from 17 regular to 15
        // bold is a single weight edit, from regular to bold, whose words still give both sizes.
        add(weightChanged ? Aspect::weight : Aspect::geometry,
            weightChanged ? weight(before) : std::string(),
            weightChanged ? weight(after) : std::string(),
            std::string(words) + " of " + label + " " + font(before) + " → " + font(after));
      } else if ((before.is_string() || before.is_null()) &&
                 (after.is_string() || after.is_null())) {
        // Null is let in beside strings so that a colour gained or lost is shown against "none".
        add(std::string(key) == "color" ? Aspect::colour : Aspect::fill, shown(before),
            shown(after),
            std::string(words) + " of " + label + " " + shown(before) + " → " + shown(after));
      } else {
        add(Aspect::fill, cut(compactJson(before)), cut(compactJson(after)),
            std::string(words) + " of " + label + " changed (a gradient)");
      }
    }
    // The whole displacement is passed on, not the node's own. If a node only followed its parent
    // by 4, its own move is 0, and passing that would name every child that also moved by 4.
    children(childrenOf(reference), childrenOf(actual), label, dx, dy);
  }

 private:
  // Children paired for the most alike pairs (the same kind and text counts twice, the same kind
  // once), so that one added or removed child does not read as every later child changed.
  void children(const json& reference, const json& actual, const std::string& parent, double dx,
                double dy) {
    const std::size_t n = reference.size(), m = actual.size();
    const auto likeness = [&](std::size_t i, std::size_t j) -> std::size_t {
      if (member(reference[i], "kind") != member(actual[j], "kind")) return 0;
      return member(reference[i], "text") == member(actual[j], "text") ? 2 : 1;
    };
    // best[i][j] is the highest total likeness reachable from reference child i and actual child j
    // onwards. The extra row and column stay 0 for a list that has run out, and filling from the
    // end lets the walk below go forwards.
    std::vector<std::vector<std::size_t>> best(n + 1, std::vector<std::size_t>(m + 1, 0));
    for (std::size_t i = n; i-- > 0;) {
      for (std::size_t j = m; j-- > 0;) {
        best[i][j] = std::max(best[i + 1][j], best[i][j + 1]);
        if (const std::size_t like = likeness(i, j); like > 0) {
          // With Text "A", Text "B" against Text "B" alone, pairing the first two scores 1 and
          // skipping "A" scores 2, so "A" is reported as removed and "B" is matched with itself.
          best[i][j] = std::max(best[i][j], best[i + 1][j + 1] + like);
        }
      }
    }
    std::size_t i = 0, j = 0;
    while (i < n || j < m) {
      // A pair is taken only when it lies on a best path, and is preferred to an equally good
      // skip. The bounds come first because likeness indexes both lists.
      if (i < n && j < m && likeness(i, j) > 0 &&
          best[i][j] == best[i + 1][j + 1] + likeness(i, j)) {
        node(reference[i++], actual[j++], dx, dy);
      } else if (j < m && (i == n || best[i][j] == best[i][j + 1])) {
        // When adding and removing are equally good, the added child is named first.
        const std::string added = labelOf(actual[j++]);
        add(Aspect::added, {}, added, added + " added in " + parent);
      } else {
        // Reached only with reference children left: either the actual ones have run out, or
        // skipping this one keeps the best score.
        const std::string removed = labelOf(reference[i++]);
        add(Aspect::removed, removed, {}, removed + " removed from " + parent);
      }
    }
  }

 public:
  // Moves the list out, so it is called once, after the last edit is added.
  std::vector<TreeEdit> edits() { return std::move(edits_); }

 private:
  std::vector<TreeEdit> edits_;
};

// An object with the surface's size, tree and accessibility elements, as the gate records one.
bool hasInspectionShape(const json& value) {
  // Only the types of these three members are checked, not what they hold. An absent member reads
  // as null and fails.
  return member(value, "size").is_object() && member(value, "tree").is_object() &&
         member(value, "accessibility").is_array();
}

// Our own documents nest two levels a view, and views nest at most 1,000 deep (ui/resolve.cpp).
constexpr std::size_t kDeepestDocument = 2 * 1000 + 8;

json parsedReference(std::string_view document) {
  json value;
  try {
    value = checkedJson(document, kDeepestDocument);
  } catch (const InputError& error) {
    // Text that cannot be read and JSON of the wrong shape both reach the caller as
    // std::invalid_argument.
    throw std::invalid_argument(std::string("not an inspect document (") + error.what() + ")");
  }
  if (!hasInspectionShape(value)) {
    throw std::invalid_argument(
        "not an inspect document (an object with a size, a tree and accessibility elements)");
  }
  return value;
}

std::string asRead(const std::string& text) {
  return *foundation::toUtf8(text, foundation::IllFormed::replace);
}

// The drawn document as its file reads back: what is not UTF-8 replaced and a number that is not
// finite null, as the printer writes them.
json asRead(const nlohmann::ordered_json& value) {
  switch (value.type()) {
    case json::value_t::string:
      return asRead(value.get_ref<const std::string&>());
    case json::value_t::number_float:
      // A NaN is unequal even to itself, so left as it is it would differ from every reference.
      return std::isfinite(value.get<double>()) ? json(value.get<double>()) : json();
    case json::value_t::object: {
      json object = json::object();
      // Keys are mended like texts. The plain json object sorts its keys, so the order in which
      // the drawn document lists them makes no difference.
      for (const auto& [key, item] : value.items()) object[asRead(key)] = asRead(item);
      return object;
    }
    case json::value_t::array: {
      json array = json::array();
      for (const auto& item : value) array.push_back(asRead(item));
      return array;
    }
    default:
      return json(value);
  }
}

}  // namespace

bool isInspectionDocument(std::string_view document) {
  try {
    return hasInspectionShape(checkedJson(document, kDeepestDocument));
  } catch (const InputError&) {
    return false;
  }
}

std::vector<TreeEdit> treeEdits(std::string_view reference, const nlohmann::ordered_json& actual) {
  const json before = parsedReference(reference);
  const json after = asRead(actual);
  // The drawn side must pass the same check, since the tree is indexed directly further down.
  if (!hasInspectionShape(after)) {
    throw std::invalid_argument("the actual tree is not an inspect document");
  }
  Differ differ;
  const json& fromSize = member(before, "size");
  const json& toSize = member(after, "size");
  if (fromSize != toSize) {
    differ.add(Aspect::geometry, {}, {},
               "size " + points(number(fromSize, "width")) + "×" +
                   points(number(fromSize, "height")) + " → " + points(number(toSize, "width")) +
                   "×" + points(number(toSize, "height")) + " pt");
  }
  if (member(before, "url") != member(after, "url")) {
    const std::string from = shown(member(before, "url"));
    const std::string to = shown(member(after, "url"));
    differ.add(Aspect::link, from, to, "url " + from + " → " + to);
  }
  // On a const json, operator[] needs the key to be there; the shape checks on both documents
  // ensure it. The root has no parent, hence the zeros.
  differ.node(before["tree"], after["tree"], 0, 0);

  const json& fromLabels = arrayOf(member(before, "accessibility"));
  const json& toLabels = arrayOf(member(after, "accessibility"));
  // Elements are matched by position, unlike child nodes: A, B against A, C, B gives a change from
  // B to C and then B added.
  for (std::size_t i = 0; i < std::max(fromLabels.size(), toLabels.size()); ++i) {
    const auto label = [](const json& list, std::size_t k) -> const json& {
      static const json none;
      // A position past the end of the shorter list reads as null, as does an element without a
      // label, so both count as having none.
      return member(k < list.size() ? list[k] : none, "label");
    };
    const json& from = label(fromLabels, i);
    const json& to = label(toLabels, i);
    if (from == to) continue;
    const std::string fromText = from.is_null() ? std::string() : shown(from);
    const std::string toText = to.is_null() ? std::string() : shown(to);
    if (from.is_null()) {
      differ.add(Aspect::label, fromText, toText, "accessibility element " + quoted(to) + " added");
    } else if (to.is_null()) {
      differ.add(Aspect::label, fromText, toText,
                 "accessibility element " + quoted(from) + " removed");
    } else {
      differ.add(Aspect::label, fromText, toText,
                 "accessibility label " + quoted(from) + " → " + quoted(to));
    }
  }
  // The shape's version is not the presentation's: a reference of an older shape that draws the
  // same tree does not differ by it.
  const auto compared = [](const std::string& key) {
    // The first four keys have had comparisons of their own above.
    return key != "size" && key != "url" && key != "tree" && key != "accessibility" &&
           key != "schemaVersion";
  };
  // This pass finds keys added or changed, and the next one those removed. The edits name the key
  // but not its value.
  for (const auto& [key, value] : after.items()) {
    if (!compared(key)) continue;
    if (!before.contains(key)) {
      differ.add(Aspect::other, {}, {}, cut(key) + " added");
    } else if (before[key] != value) {
      differ.add(Aspect::other, {}, {}, cut(key) + " changed");
    }
  }
  for (const auto& [key, value] : before.items()) {
    if (compared(key) && !after.contains(key)) {
      differ.add(Aspect::other, {}, {}, cut(key) + " removed");
    }
  }
  return differ.edits();
}

std::vector<std::string> differenceWords(const std::vector<TreeEdit>& edits, std::size_t most) {
  std::vector<std::string> lines;
  // With 35 edits and a limit of 30 there are 31 lines, the last being "and 5 more".
  for (std::size_t i = 0; i < edits.size() && i < most; ++i) lines.push_back(edits[i].words);
  if (edits.size() > most) lines.push_back("and " + std::to_string(edits.size() - most) + " more");
  return lines;
}

std::vector<TreeEdit> treeEdits(std::string_view reference, const std::string& actual) {
  // With exceptions turned off, a failed parse returns a discarded value, which is then reported
  // as the same exception type as any other unfit document.
  const auto drawn = nlohmann::ordered_json::parse(actual, nullptr, false);
  if (drawn.is_discarded())
    throw std::invalid_argument("the actual tree is not an inspect document");
  return treeEdits(reference, drawn);
}

std::vector<std::string> treeDifferences(std::string_view reference,
                                         const nlohmann::ordered_json& actual, std::size_t most) {
  return differenceWords(treeEdits(reference, actual), most);
}

std::vector<std::string> treeDifferences(std::string_view reference, const std::string& actual,
                                         std::size_t most) {
  return differenceWords(treeEdits(reference, actual), most);
}

bool isContent(TreeEdit::Aspect aspect) {
  // Decided by exclusion, so an aspect added to the enum counts as content until it is named here.
  return aspect != Aspect::geometry && aspect != Aspect::other;
}

}  // namespace host
