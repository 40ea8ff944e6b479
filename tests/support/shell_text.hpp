#pragma once

// What tests that run the executable through a shell need: an argument quoted for sh, and a
// file's bytes read back.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace toval_test {

// Single quotes keep every byte as it is; a quote inside is closed, escaped and reopened.
inline std::string quoted(const std::string& argument) {
  std::string text = "'";
  for (const char c : argument) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return text + "'";
}

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace toval_test
