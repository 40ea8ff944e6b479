/*
 * Turns finding severities into words, passes stored bytes to the foundation escaping helpers, and
 * decides whether a stored key is probably a misspelling of an expected one.
 */
#include "platform/widgetkit/finding.hpp"

#include <algorithm>
#include <vector>

#include "platform/foundation/quoted_text.hpp"

namespace widgetkit {

const char* nameOf(Finding::Severity severity) {
  switch (severity) {
    case Finding::Severity::error:
      return "error";
    case Finding::Severity::warning:
      return "warning";
    case Finding::Severity::info:
      return "info";
  }
  return "info";
}

std::string escapedStored(std::string_view bytes, std::size_t maximumCharacters) {
  return foundation::escapedText(bytes, maximumCharacters);
}

std::string quotedStored(std::string_view bytes, std::size_t maximumCharacters) {
  return foundation::quotedText(bytes, maximumCharacters);
}

bool isNearMiss(std::string_view key, std::string_view expected) {
  constexpr std::size_t longest = 64;
  // An exact match is no slip, and the length cap keeps the distance table below at 65 by 65
  // cells.
  if (key == expected || key.empty() || key.size() > longest || expected.size() > longest) {
    return false;
  }
  const auto folded = [](std::string_view text) {
    std::string out;
    for (const char c : text) {
      if (c == '_' || c == '-' || c == ' ' || c == '.') continue;
      out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
  };
  const std::string a = folded(key), b = folded(expected);
  if (a == b) return true;
  constexpr std::size_t shortestStart = 5;
  const std::string_view shorter = a.size() < b.size() ? a : b;
  const std::string_view longer = a.size() < b.size() ? b : a;
  // The five-character minimum, counted after folding, keeps a short key such as "id" from
  // matching every name that begins with it.
  if (shorter.size() >= shortestStart && longer.starts_with(shorter)) return true;
  // Optimal string alignment distance, bounded by the 64-byte cap above.
  if (longer.size() - shorter.size() > 2 || b.size() < shortestStart) return false;
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      // Each cell holds the fewest edits turning the first i characters of a into the first j of
      // b.
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // Adjacent swapped letters cost one edit instead of two: "laeve" against "leave" gives 1.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()] <= 2;
}

}  // namespace widgetkit
