/*
 * Checks two helpers for reporting problems with stored data: one makes stored bytes printable and
 * cuts them to a length, the other decides whether a key looks like a misspelling of an expected
 * one. Both tests are tables of literal inputs and results, followed by separate checks with very
 * long input.
 */
#include "platform/widgetkit/finding.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace widgetkit {
namespace {

TEST(FindingTest, StoredBytesAreQuotedEscapedAndCut) {
  struct Case {
    const char* label;
    std::string bytes;
    std::string quoted;
  };
  // The limit of eight counts characters of the input, not of the output: ESC and "[2J" are four
  // characters and stay uncut although they print as nine. The byte count after a cut is that of
  // the whole input, so nine two-byte letters give 18.
  const std::vector<Case> cases = {
      {"Arabic text as it is", "حضور 08", "\"حضور 08\""},
      {"quotes and backslashes", "a\"b\\c", "\"a\\\"b\\\\c\""},
      {"a newline and a tab", "a\nb\tc", "\"a\\nb\\tc\""},
      {"an escape sequence for a terminal", "\x1B[2J", "\"\\u001B[2J\""},
      {"a right-to-left override and an isolate", "\u202E08\u2066", "\"\\u202E08\\u2066\""},
      {"a stray byte and a cut sequence", "a\xFF\xE2\x82", "\"a\\xFF\\xE2\\x82\""},
      {"the replacement character itself", "\uFFFD", "\"\uFFFD\""},
      {"cut after eight characters, counted as characters", "ااااااااا",
       "\"اااااااا…\" (18 bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(quotedStored(c.bytes, 8), c.quoted);
  }
  // Unquoted, quotes stay as they are; the rest is escaped alike.
  EXPECT_EQ(escapedStored("no \"x\"\u202E"), "no \"x\"\\u202E");
  // The shift makes 1048576 bytes, of which only four are shown.
  EXPECT_EQ(escapedStored(std::string(1 << 20, 'k'), 4), "kkkk… (1048576 bytes)");
}

TEST(FindingTest, NearMissesAreSlipsOfOneKeyNotOtherKeys) {
  struct Case {
    const char* key;
    const char* expected;
    bool nearMiss;
  };
  // One letter added, dropped or swapped is a near miss, and so is a difference only in case or
  // separators, or one key starting with the other. An exact match is not a miss at all.
  const std::vector<Case> cases = {
      {"widget_leaves", "widget_leave", true},
      {"widget_lave", "widget_leave", true},
      {"widget_elave", "widget_leave", true},
      {"Widget-Leave", "widget_leave", true},
      {"widgetLeave", "widget_leave", true},
      {"checkIn", "checkInDate", true},
      {"checkInDateUTC", "checkInDate", true},
      {"widget_leave", "widget_leave", false},
      {"widget_att_state", "widget_att_time", false},
      {"widget_att_time", "widget_leave", false},
      {"shift", "checkInDate", false},
      {"v", "checkInDate", false},
      {"in", "done", false},
      {"IN", "in", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isNearMiss(c.key, c.expected), c.nearMiss) << c.key << " for " << c.expected;
  }
  // Ending with the expected key is not enough when 100 other characters stand before it.
  EXPECT_FALSE(isNearMiss(std::string(100, 'w') + "widget_leave", "widget_leave"));
}

}  // namespace
}  // namespace widgetkit
