#pragma once

// Readable names for the rows of a parameterised table. A row's label is a phrase ("real 2^63 does
// not fit"); GoogleTest names allow only letters, digits and '_', so the phrase becomes one
// capitalised word per word of it ("Real2_63DoesNotFit"), digits kept apart by '_' where a sign
// stood between them and a leading minus read out ("Minus2_63").

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace toval::testing_support {

inline std::string caseName(std::string_view label) {
  const auto isAsciiAlnum = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  };
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  std::string name;
  bool wordStart = true;
  for (std::size_t i = 0; i < label.size(); ++i) {
    const char c = label[i];
    // A sign that starts a number ("is not -1") is read out, so -1 and 1 stay apart.
    if (c == '-' && wordStart && i + 1 < label.size() && isDigit(label[i + 1]) &&
        (i == 0 || !isAsciiAlnum(label[i - 1]))) {
      name += "Minus";
      wordStart = false;
      continue;
    }
    if (!isAsciiAlnum(c)) {
      wordStart = true;
      continue;
    }
    if (wordStart && !name.empty() && isDigit(name.back()) && isDigit(c)) name += '_';
    name += wordStart && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    wordStart = false;
  }
  return name.empty() ? "Unnamed" : name;
}

// The name generator of a table whose rows carry their phrase in `label`.
struct ByLabel {
  template <typename Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
    return caseName(info.param.label);
  }
};

}  // namespace toval::testing_support
