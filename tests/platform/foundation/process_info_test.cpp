/*
 * Checks the parsing, printing and comparison of operating system versions, and the process-wide
 * version that ProcessInfo answers from. Tests that need ProcessInfo share a fixture that resets
 * that version after each of them, while the parsing tests need no shared state.
 */
#include "platform/foundation/process_info.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace foundation {
namespace {

// Parts left out count as zero, so "17" and "17.0" are equal. Each part is digits alone: signs,
// spaces, letters, empty parts and a fourth part make the whole text fail. 2147483647, the largest
// 32-bit signed value, is accepted, and one more is refused rather than wrapped.
TEST(OperatingSystemVersion, ParsesOneToThreeParts) {
  struct Case {
    std::string_view text;
    std::optional<OperatingSystemVersion> expected;
  };
  const Case cases[] = {
      {"17", OperatingSystemVersion{17, 0, 0}},
      {"17.0", OperatingSystemVersion{17, 0, 0}},
      {"16.4.1", OperatingSystemVersion{16, 4, 1}},
      {"16.10", OperatingSystemVersion{16, 10, 0}},
      {"0.0.0", OperatingSystemVersion{0, 0, 0}},
      {"2147483647", OperatingSystemVersion{2147483647, 0, 0}},
      {"", std::nullopt},
      {"17.", std::nullopt},
      {".17", std::nullopt},
      {"17..0", std::nullopt},
      {"1.2.3.4", std::nullopt},
      {"-17", std::nullopt},
      {"+17", std::nullopt},
      {"17.-1", std::nullopt},
      {" 17", std::nullopt},
      {"17 ", std::nullopt},
      {"17a", std::nullopt},
      {"v17", std::nullopt},
      {"2147483648", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OperatingSystemVersion::parse(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(OperatingSystemVersion, WritesAllThreeParts) {
  EXPECT_EQ(OperatingSystemVersion::parse("16.4")->string(), "16.4.0");
}

class ProcessInfoTest : public ::testing::Test {
 protected:
  // The version is static state, so a value set by one test would otherwise still be in force for
  // the next. 17.0.0 is the same value that DefaultsTo17 expects.
  void TearDown() override { ProcessInfo::setOperatingSystemVersion({17, 0, 0}); }
};

TEST_F(ProcessInfoTest, DefaultsTo17) {
  EXPECT_EQ(ProcessInfo::operatingSystemVersion(), (OperatingSystemVersion{17, 0, 0}));
}

// The first part that differs decides: 18.0.0 is at least 17.5.5 although its later parts are
// smaller. Parts compare as numbers, so 16.10 is newer than 16.9 and 16.2 is older than 16.10.
TEST_F(ProcessInfoTest, AtLeastComparesMajorThenMinorThenPatch) {
  struct Case {
    OperatingSystemVersion running;
    OperatingSystemVersion asked;
    bool expected;
  };
  const Case cases[] = {
      {{17, 0, 0}, {17, 0, 0}, true},   {{16, 4, 1}, {17, 0, 0}, false},
      {{16, 9, 9}, {17, 0, 0}, false},  {{18, 0, 0}, {17, 5, 5}, true},
      {{17, 0, 1}, {17, 0, 0}, true},   {{17, 0, 0}, {17, 0, 1}, false},
      {{17, 1, 0}, {17, 0, 9}, true},   {{16, 10, 0}, {16, 9, 0}, true},
      {{16, 2, 0}, {16, 10, 0}, false},
  };
  for (const Case& c : cases) {
    ProcessInfo::setOperatingSystemVersion(c.running);
    EXPECT_EQ(ProcessInfo::isOperatingSystemAtLeast(c.asked), c.expected)
        << c.running.string() << " at least " << c.asked.string();
  }
}

}  // namespace
}  // namespace foundation
