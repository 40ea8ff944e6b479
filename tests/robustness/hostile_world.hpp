#pragma once

// What the hostile-input tests share: a scratch folder per test, the host's executable run as its
// users run it (with a CPU-time limit, so a runaway request ends as a failure rather than a hung
// test), stores written by foundation's property-list writer, and the checks every answer gets.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/property_list_value.hpp"
#include "platform/foundation/property_list_writer.hpp"
#include "tests/support/executable_run.hpp"
#include "tests/support/parsed_json.hpp"
#include "tests/support/shell_text.hpp"

namespace robustness {

namespace fs = std::filesystem;

inline constexpr const char* kNow = "2026-12-18T09:30:00Z";
inline constexpr const char* kSuite = "group.toval";
// CPU seconds a request may spend: a hundred times a render under the sanitizers.
inline constexpr int kCpuSeconds = 60;

// The sanitizers reserve more address space than any limit the tests set.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

using toval_test::Outcome;
using toval_test::parsedJson;
using toval_test::parsedJsonOrDiscarded;
using toval_test::quoted;
using toval_test::readFile;

inline void writeFile(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
inline bool isValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    char32_t code = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, code = lead & 0x07;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((byte(i + k) & 0xC0) != 0x80) return false;
      code = (code << 6) | (byte(i + k) & 0x3F);
    }
    const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// Every file under `root` with its bytes, to show that a request wrote nothing.
inline std::map<std::string, std::string> snapshotOf(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const fs::path relative = fs::relative(it->path(), root);
    if (it->is_symlink()) {
      files[relative.string()] = "-> " + fs::read_symlink(it->path()).string();
      it.disable_recursion_pending();
    } else if (it->is_regular_file()) {
      files[relative.string()] = readFile(it->path());
    } else {
      files[relative.string()] = it->is_directory() ? "<folder>" : "<other>";
    }
  }
  return files;
}

class HostileWorldTest : public testing::Test {
 protected:
  void SetUp() override {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    scratch_ = fs::temp_directory_path() / ("toval-robustness-" + std::to_string(::getpid()) + "-" +
                                            test->test_suite_name() + "-" + test->name());
    fs::remove_all(scratch_);
    root_ = scratch_ / "containers";
    fs::create_directories(root_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(scratch_, ignored);
  }

  fs::path containers() const { return root_; }
  fs::path storePath(const std::string& suite = kSuite) const {
    return containers() / suite / "Library/Preferences" / (suite + ".plist");
  }

  void writeStore(const foundation::PropertyListValue::Dictionary& entries) const {
    writeFile(storePath(), foundation::writeBinaryPropertyList(entries));
  }

  // The executable with the test's containers root and a fixed instant in Riyadh.
  Outcome run(const std::vector<std::string>& arguments, const std::string& input = "") const {
    return runAfter("", arguments, input);
  }

  // The same after shell commands (limits, environment) that apply to the run alone.
  Outcome runAfter(const std::string& setup, const std::vector<std::string>& arguments,
                   const std::string& input = "") const {
    std::vector<std::string> words{"--containers", containers().string(), "--now",    kNow,
                                   "--time-zone",  "Asia/Riyadh",         "--locale", "ar"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return toval_test::runProgram(TOVAL_WIDGETS_EXE, words,
                                  {.setup = "ulimit -t " + std::to_string(kCpuSeconds) +
                                            (setup.empty() ? "" : " && " + setup),
                                   .input = input});
  }

  fs::path scratch_;
  fs::path root_;  // the containers root every run is given
};

}  // namespace robustness
