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
  shown.erase(shown.find_last_not_of('0') + 1);
  if (shown.back() == '.') shown.pop_back();
  return shown == "-0" ? "0" : shown;
}

// A reference may hold any JSON where the gate wrote an object, a string or a number: every
// reading below takes what is there or nothing, so a comparison never throws.
const json& member(const json& value, const char* key) {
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
    const bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (starts && characters++ == kMost) return text.substr(0, i) + "…";
  }
  return text;
}

std::string quoted(const json& value) {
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
  std::string label = cut(textOf(node, "kind", "node"));
  if (const json& text = member(node, "text"); !text.is_null()) label += " " + quoted(text);
  return label;
}

double number(const json& object, const char* key) {
  const json& found = member(object, key);
  return found.is_number() ? found.get<double>() : 0;
}

const json& childrenOf(const json& node) {
  return arrayOf(member(node, "children"));
}

class Differ {
 public:
  explicit Differ(std::size_t most) : most_(most) {}

  void add(std::string line) {
    if (lines_.size() < most_) {
      lines_.push_back(std::move(line));
    } else {
      ++more_;
    }
  }

  // `parentMove`: how far the parents moved, so that a child that moves with them is not named.
  void node(const json& reference, const json& actual, double parentDx, double parentDy) {
    const std::string label = labelOf(reference);
    if (member(reference, "kind") != member(actual, "kind")) {
      add(label + " → " + labelOf(actual));
      return;
    }
    if (member(reference, "text") != member(actual, "text")) {
      add(label + " → " + quoted(member(actual, "text")));
    }
    const json& from = member(reference, "frame");
    const json& to = member(actual, "frame");
    const double dx = number(to, "x") - number(from, "x");
    const double dy = number(to, "y") - number(from, "y");
    const double ownDx = roundedToThousandths(dx - parentDx);
    const double ownDy = roundedToThousandths(dy - parentDy);
    if (ownDx != 0 || ownDy != 0) {
      std::string move;
      if (ownDx != 0) move += points(std::abs(ownDx)) + " pt " + (ownDx < 0 ? "left" : "right");
      if (ownDy != 0) {
        move += std::string(move.empty() ? "" : ", ") + points(std::abs(ownDy)) + " pt " +
                (ownDy < 0 ? "up" : "down");
      }
      add("frame of " + label + " moved " + move);
    }
    if (number(from, "width") != number(to, "width") ||
        number(from, "height") != number(to, "height")) {
      add("frame of " + label + " resized " + points(number(from, "width")) + "×" +
          points(number(from, "height")) + " → " + points(number(to, "width")) + "×" +
          points(number(to, "height")) + " pt");
    }
    for (const auto& [key, words] :
         {std::pair{"color", "colour"}, std::pair{"fill", "fill"}, std::pair{"font", "font"}}) {
      const json& before = member(reference, key);
      const json& after = member(actual, key);
      if (before == after) continue;
      if (std::string(key) == "font") {
        const auto font = [](const json& f) {
          return f.is_object() ? points(number(f, "size")) + " " + cut(textOf(f, "weight"))
                               : "none";
        };
        add(std::string(words) + " of " + label + " " + font(before) + " → " + font(after));
      } else if ((before.is_string() || before.is_null()) &&
                 (after.is_string() || after.is_null())) {
        add(std::string(words) + " of " + label + " " + shown(before) + " → " + shown(after));
      } else {
        add(std::string(words) + " of " + label + " changed (a gradient)");
      }
    }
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
    std::vector<std::vector<std::size_t>> best(n + 1, std::vector<std::size_t>(m + 1, 0));
    for (std::size_t i = n; i-- > 0;) {
      for (std::size_t j = m; j-- > 0;) {
        best[i][j] = std::max(best[i + 1][j], best[i][j + 1]);
        if (const std::size_t like = likeness(i, j); like > 0) {
          best[i][j] = std::max(best[i][j], best[i + 1][j + 1] + like);
        }
      }
    }
    std::size_t i = 0, j = 0;
    while (i < n || j < m) {
      if (i < n && j < m && likeness(i, j) > 0 &&
          best[i][j] == best[i + 1][j + 1] + likeness(i, j)) {
        node(reference[i++], actual[j++], dx, dy);
      } else if (j < m && (i == n || best[i][j] == best[i][j + 1])) {
        add(labelOf(actual[j++]) + " added in " + parent);
      } else {
        add(labelOf(reference[i++]) + " removed from " + parent);
      }
    }
  }

 public:
  std::vector<std::string> lines() {
    if (more_ > 0) lines_.push_back("and " + std::to_string(more_) + " more");
    return std::move(lines_);
  }

 private:
  std::size_t most_;
  std::vector<std::string> lines_;
  std::size_t more_ = 0;
};

// Our own documents nest two levels a view, and views nest at most 1,000 deep (ui/resolve.cpp).
constexpr std::size_t kDeepestDocument = 2 * 1000 + 8;

// An object with the surface's size, tree and accessibility elements, as the gate records one.
bool hasInspectionShape(const json& value) {
  return member(value, "size").is_object() && member(value, "tree").is_object() &&
         member(value, "accessibility").is_array();
}

json parsed(std::string_view document) {
  json value;
  try {
    value = checkedJson(document, kDeepestDocument);
  } catch (const InputError& error) {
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
      return std::isfinite(value.get<double>()) ? json(value.get<double>()) : json();
    case json::value_t::object: {
      json object = json::object();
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

std::vector<std::string> treeDifferences(std::string_view reference,
                                         const nlohmann::ordered_json& actual, std::size_t most) {
  const json before = parsed(reference);
  const json after = asRead(actual);
  if (!hasInspectionShape(after)) {
    throw std::invalid_argument("the actual tree is not an inspect document");
  }
  Differ differ(most);
  const json& fromSize = member(before, "size");
  const json& toSize = member(after, "size");
  if (fromSize != toSize) {
    differ.add("size " + points(number(fromSize, "width")) + "×" +
               points(number(fromSize, "height")) + " → " + points(number(toSize, "width")) + "×" +
               points(number(toSize, "height")) + " pt");
  }
  if (member(before, "url") != member(after, "url")) {
    differ.add("url " + shown(member(before, "url")) + " → " + shown(member(after, "url")));
  }
  differ.node(before["tree"], after["tree"], 0, 0);

  const json& fromLabels = arrayOf(member(before, "accessibility"));
  const json& toLabels = arrayOf(member(after, "accessibility"));
  for (std::size_t i = 0; i < std::max(fromLabels.size(), toLabels.size()); ++i) {
    const auto label = [](const json& list, std::size_t k) -> const json& {
      static const json none;
      return member(k < list.size() ? list[k] : none, "label");
    };
    const json& from = label(fromLabels, i);
    const json& to = label(toLabels, i);
    if (from == to) continue;
    if (from.is_null()) {
      differ.add("accessibility element " + quoted(to) + " added");
    } else if (to.is_null()) {
      differ.add("accessibility element " + quoted(from) + " removed");
    } else {
      differ.add("accessibility label " + quoted(from) + " → " + quoted(to));
    }
  }
  for (const auto& [key, value] : after.items()) {
    if (key == "size" || key == "url" || key == "tree" || key == "accessibility") continue;
    if (!before.contains(key)) {
      differ.add(cut(key) + " added");
    } else if (before[key] != value) {
      differ.add(cut(key) + " changed");
    }
  }
  for (const auto& [key, value] : before.items()) {
    if (!after.contains(key)) differ.add(cut(key) + " removed");
  }
  return differ.lines();
}

}  // namespace host
