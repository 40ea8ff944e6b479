#include "workbench/gate/tree_difference.hpp"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/foundation/unicode.hpp"
#include "workbench/output/json_text.hpp"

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

std::string quoted(const json& value) {
  return value.is_string() ? "\"" + value.get<std::string>() + "\"" : compactJson(value);
}

std::string shown(const json& value) {
  if (value.is_null()) return "none";
  if (value.is_string()) return value.get<std::string>();
  return compactJson(value);
}

std::string labelOf(const json& node) {
  std::string label = node.value("kind", std::string("node"));
  if (const auto text = node.find("text"); text != node.end()) label += " " + quoted(*text);
  return label;
}

double number(const json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_number() ? found->get<double>() : 0;
}

const json& childrenOf(const json& node) {
  static const json none = json::array();
  const auto found = node.find("children");
  return found != node.end() && found->is_array() ? *found : none;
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
    if (reference.value("kind", "") != actual.value("kind", "")) {
      add(label + " → " + labelOf(actual));
      return;
    }
    if (reference.value("text", json()) != actual.value("text", json())) {
      add(label + " → " + quoted(actual.value("text", json())));
    }
    const json& from = reference.value("frame", json::object());
    const json& to = actual.value("frame", json::object());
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
      const json before = reference.value(key, json());
      const json after = actual.value(key, json());
      if (before == after) continue;
      if (std::string(key) == "font") {
        const auto font = [](const json& f) {
          return f.is_object() ? points(number(f, "size")) + " " + f.value("weight", "") : "none";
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
      if (reference[i].value("kind", "") != actual[j].value("kind", "")) return 0;
      return reference[i].value("text", json()) == actual[j].value("text", json()) ? 2 : 1;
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

void requireDocument(const json& value, const char* which) {
  if (value.is_discarded() || !value.is_object() || !value.contains("tree")) {
    throw std::invalid_argument(std::string("the ") + which + " is not an inspect document");
  }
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
  const json value = json::parse(document, nullptr, false);
  return !value.is_discarded() && value.is_object() && value.contains("size") &&
         value["size"].is_object() && value.contains("tree") && value["tree"].is_object() &&
         value.contains("accessibility") && value["accessibility"].is_array();
}

std::vector<std::string> treeDifferences(std::string_view reference,
                                         const nlohmann::ordered_json& actual, std::size_t most) {
  const json before = json::parse(reference, nullptr, false);
  requireDocument(before, "reference");
  const json after = asRead(actual);
  requireDocument(after, "actual tree");
  Differ differ(most);
  const json& fromSize = before.value("size", json::object());
  const json& toSize = after.value("size", json::object());
  if (fromSize != toSize) {
    differ.add("size " + points(number(fromSize, "width")) + "×" +
               points(number(fromSize, "height")) + " → " + points(number(toSize, "width")) + "×" +
               points(number(toSize, "height")) + " pt");
  }
  if (before.value("url", json()) != after.value("url", json())) {
    differ.add("url " + shown(before.value("url", json())) + " → " +
               shown(after.value("url", json())));
  }
  differ.node(before["tree"], after["tree"], 0, 0);

  const json& fromLabels = before.value("accessibility", json::array());
  const json& toLabels = after.value("accessibility", json::array());
  for (std::size_t i = 0; i < std::max(fromLabels.size(), toLabels.size()); ++i) {
    const auto label = [](const json& list, std::size_t k) {
      return k < list.size() && list[k].is_object() ? list[k].value("label", json()) : json();
    };
    const json from = label(fromLabels, i), to = label(toLabels, i);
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
      differ.add(key + " added");
    } else if (before[key] != value) {
      differ.add(key + " changed");
    }
  }
  for (const auto& [key, value] : before.items()) {
    if (!after.contains(key)) differ.add(key + " removed");
  }
  return differ.lines();
}

}  // namespace host
