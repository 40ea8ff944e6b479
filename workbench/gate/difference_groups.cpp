#include "workbench/gate/difference_groups.hpp"

#include <algorithm>
#include <map>
#include <set>

namespace host {
namespace {

using Aspect = TreeEdit::Aspect;
using Outcome = SnapshotResult::Outcome;

// Punctuation that joins words rather than being one: an accessibility label joins its parts with
// ", ", so "12," in a label is the "12" of a text. In UTF-8: the Arabic comma, semicolon and full
// stop, the middle dot, the ellipsis, guillemets and curly quotes.
constexpr std::string_view kAsciiPunctuation = ",.;:!?()[]{}\"'";
constexpr std::string_view kPunctuation[] = {"\u060C", "\u061B", "\u06D4", "\u00B7", "\u2026",
                                             "\u00AB", "\u00BB", "\u201C", "\u201D"};

std::string_view trimmedPunctuation(std::string_view word) {
  for (bool trimmed = true; trimmed && !word.empty();) {
    trimmed = false;
    if (kAsciiPunctuation.find(word.front()) != std::string_view::npos) {
      word.remove_prefix(1);
      trimmed = true;
      continue;
    }
    if (kAsciiPunctuation.find(word.back()) != std::string_view::npos) {
      word.remove_suffix(1);
      trimmed = true;
      continue;
    }
    for (const std::string_view mark : kPunctuation) {
      if (word.starts_with(mark)) {
        word.remove_prefix(mark.size());
        trimmed = true;
      } else if (word.ends_with(mark)) {
        word.remove_suffix(mark.size());
        trimmed = true;
      }
    }
  }
  return word;
}

// What lies between spaces, without the punctuation around it; punctuation alone is no word.
std::vector<std::string_view> wordsOf(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = text.find_first_not_of(" \t\n", at);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(text.find_first_of(" \t\n", start), text.size());
    const std::string_view word = trimmedPunctuation(text.substr(start, end - start));
    if (!word.empty()) words.push_back(word);
    at = end;
  }
  return words;
}

std::string joined(const std::vector<std::string_view>& words, std::size_t from, std::size_t to) {
  std::string text;
  for (std::size_t i = from; i < to; ++i) {
    if (i > from) text += ' ';
    text += words[i];
  }
  return text;
}

// Past this many word pairs the middle of two texts is one change: a stored text of a megabyte
// is 170,000 words, and its table would not fit in memory.
constexpr std::size_t kMostPairs = 1u << 16;

const char* aspectName(Aspect aspect) {
  switch (aspect) {
    case Aspect::text:
    case Aspect::label:
      return "words";
    case Aspect::colour:
      return "colour";
    case Aspect::fill:
      return "fill";
    case Aspect::weight:
      return "weight";
    case Aspect::kind:
      return "kind";
    case Aspect::added:
      return "added";
    case Aspect::removed:
      return "removed";
    case Aspect::link:
      return "link";
    case Aspect::geometry:
      return "geometry";
    case Aspect::other:
      return "other";
  }
  return "";
}

// A unit separator between the parts of a key: no text of a tree holds it unescaped.
constexpr char kPart = '\x1f';

// The content edits of a snapshot that differs, as a set of keys; empty when it has none.
std::set<std::string> contentKeys(const SnapshotResult& result) {
  std::set<std::string> keys;
  for (const TreeEdit& edit : result.edits) {
    if (!isContent(edit.aspect)) continue;
    const std::string name = aspectName(edit.aspect);
    if (edit.aspect == Aspect::text || edit.aspect == Aspect::label) {
      auto changes = wordChanges(edit.from, edit.to);
      if (changes.empty()) changes.emplace_back(edit.from, edit.to);  // spacing alone
      for (const auto& [from, to] : changes) keys.insert(name + kPart + from + kPart + to);
    } else {
      keys.insert(name + kPart + edit.from + kPart + edit.to);
    }
  }
  return keys;
}

std::vector<std::string> wordsOfEdits(const SnapshotResult& result, bool content) {
  std::vector<std::string> words;
  for (const TreeEdit& edit : result.edits) {
    if (isContent(edit.aspect) != content) continue;
    if (std::find(words.begin(), words.end(), edit.words) == words.end()) {
      words.push_back(edit.words);
    }
  }
  return words;
}

// What a group of `result` is keyed by, and the words it says.
std::pair<std::string, std::vector<std::string>> keyOf(const SnapshotResult& result) {
  std::string key = std::to_string(static_cast<int>(result.outcome)) + kPart +
                    (result.failing ? "f" : "") + (result.recorded ? "r" : "") + kPart;
  switch (result.outcome) {
    case Outcome::failed: {
      if (const auto keys = contentKeys(result); !keys.empty()) {
        for (const std::string& part : keys) key += part + '\n';
        return {key, wordsOfEdits(result, true)};
      }
      if (auto geometry = wordsOfEdits(result, false); !geometry.empty()) {
        for (const std::string& line : geometry) key += "=" + line + '\n';
        return {key, std::move(geometry)};
      }
      return {key, {"only pixels differ: the laid-out trees are the same"}};
    }
    case Outcome::missing:
      return {key, {}};
    case Outcome::unreadable:
    case Outcome::undrawable: {
      // The same reason for another snapshot names that snapshot's files.
      for (const std::string& line : result.differences) {
        std::string general = line;
        for (std::size_t at = general.find(result.name); at != std::string::npos;
             at = general.find(result.name, at + 1)) {
          general.replace(at, result.name.size(), std::string(1, kPart));
        }
        key += general + '\n';
      }
      return {key, result.differences};
    }
    case Outcome::passed:
    case Outcome::orphan:
      break;
  }
  return {key, {}};
}

}  // namespace

std::vector<std::pair<std::string, std::string>> wordChanges(std::string_view from,
                                                             std::string_view to) {
  const std::vector<std::string_view> a = wordsOf(from), b = wordsOf(to);
  std::size_t start = 0;
  while (start < a.size() && start < b.size() && a[start] == b[start]) ++start;
  std::size_t endA = a.size(), endB = b.size();
  while (endA > start && endB > start && a[endA - 1] == b[endB - 1]) {
    --endA;
    --endB;
  }
  std::vector<std::pair<std::string, std::string>> changes;
  if (start == endA && start == endB) return changes;
  const std::size_t n = endA - start, m = endB - start;
  if (n == 0 || m == 0 || n * m > kMostPairs) {
    changes.emplace_back(joined(a, start, endA), joined(b, start, endB));
    return changes;
  }
  // The longest common run of words of the middles; what lies between its words changed.
  std::vector<std::vector<std::size_t>> common(n + 1, std::vector<std::size_t>(m + 1, 0));
  for (std::size_t i = n; i-- > 0;) {
    for (std::size_t j = m; j-- > 0;) {
      common[i][j] = a[start + i] == b[start + j] ? common[i + 1][j + 1] + 1
                                                  : std::max(common[i + 1][j], common[i][j + 1]);
    }
  }
  std::size_t i = 0, j = 0, changeI = 0, changeJ = 0;
  const auto flush = [&] {
    if (changeI < i || changeJ < j) {
      changes.emplace_back(joined(a, start + changeI, start + i),
                           joined(b, start + changeJ, start + j));
    }
  };
  while (i < n || j < m) {
    if (i < n && j < m && a[start + i] == b[start + j]) {
      flush();
      changeI = ++i;
      changeJ = ++j;
    } else if (j < m && (i == n || common[i][j + 1] >= common[i + 1][j])) {
      ++j;
    } else {
      ++i;
    }
  }
  flush();
  return changes;
}

std::vector<DifferenceGroup> groupDifferences(const std::vector<SnapshotResult>& results) {
  std::vector<DifferenceGroup> groups;
  std::map<std::string, std::size_t> byKey;
  for (std::size_t i = 0; i < results.size(); ++i) {
    const SnapshotResult& result = results[i];
    if (result.outcome == Outcome::passed || result.outcome == Outcome::orphan) continue;
    auto [key, words] = keyOf(result);
    const auto [found, added] = byKey.emplace(std::move(key), groups.size());
    if (added) {
      groups.push_back({result.outcome, result.failing, result.recorded, std::move(words), {}});
    }
    groups[found->second].members.push_back(i);
  }
  std::stable_partition(groups.begin(), groups.end(),
                        [](const DifferenceGroup& group) { return group.failing; });
  return groups;
}

std::string groupWords(const DifferenceGroup& group, std::size_t most) {
  std::string words;
  for (std::size_t i = 0; i < group.differences.size() && i < most; ++i) {
    words += (i == 0 ? "" : "; ") + group.differences[i];
  }
  if (group.differences.size() > most) {
    words += "; and " + std::to_string(group.differences.size() - most) + " more";
  }
  return words;
}

}  // namespace host
