/*
 * Turns attendance entries into the line shown to the user and checks its long text, its short
 * text and its positive flag. Being signed out outranks the state; "in" and "done" count only when
 * spelled exactly so, and the other states tried give the not-yet line. One table checks the whole
 * line and the texts shown without a string table, and a separate test fixes the keys under which
 * translations are looked up.
 */
#include "home/data/attendance_line.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace toval {

// GoogleTest finds this through argument-dependent lookup in the namespace of AttendanceLine, so
// it stands outside the unnamed namespace. It prints the fallback texts only; lines that differ
// just in their table key look the same in a failure message.
void PrintTo(const AttendanceLine& line, std::ostream* out) {
  *out << "{text \"" << line.text.fallbackText() << "\", short \"" << line.shortText.fallbackText()
       << "\", positive " << line.positive << "}";
}

namespace {

// The literals spelled out, with their marks as escapes so that a mark dropped or moved in the
// code shows here: the shadda (U+0651), the middle dot (U+00B7), the check mark (U+2713).
const std::string signIn = "سج\u0651ل الدخول في توفال";
// The trailing space is part of the literal, because the time follows directly: with "08:02" the
// line ends in the dot, a space and 08:02.
const std::string atWork = "أنت على رأس العمل \u00B7 ";
const std::string atWorkShort = "حضور ";
const std::string dayComplete = "اكتمل دوام اليوم \u2713";
const std::string notYet = "لم تسج\u0651ل حضورك بعد";

struct Row {
  const char* label;
  bool signedOut;
  std::string attState;
  std::optional<std::string> attTime;
  AttendanceLine expected;
  std::string shownText;  // what the user reads with no string table
  std::string shownShort;
};

// For lines without a time: the long and the short text are the same literal, with no placeholder.
AttendanceLine fixed(const std::string& literal, bool positive) {
  return {literal, literal, positive};
}
// Built with formatted and not by joining strings, which would show the same text but make each
// time its own table key. An empty time stands for a missing one as well, so both expect the bare
// prefix.
AttendanceLine at(const std::string& time) {
  return {ui::LocalizedStringKey::formatted(atWork, time),
          ui::LocalizedStringKey::formatted(atWorkShort, time), true};
}

TEST(AttendanceLine, FirstRuleThatHoldsDecidesTheWholeLine) {
  const Row rows[] = {
      {"signed out beats at work", true, "in", "08:02", fixed(signIn, false), signIn, signIn},
      {"signed out beats done", true, "done", std::nullopt, fixed(signIn, false), signIn, signIn},
      {"signed out with no state", true, "none", std::nullopt, fixed(signIn, false), signIn,
       signIn},
      {"at work with a time", false, "in", "08:02", at("08:02"), atWork + "08:02",
       atWorkShort + "08:02"},
      {"at work without a time ends in its separator", false, "in", std::nullopt, at(""), atWork,
       atWorkShort},
      {"at work with an empty time", false, "in", "", at(""), atWork, atWorkShort},
      {"at work: the time as stored, unparsed", false, "in", "٨:٠٢ ص", at("٨:٠٢ ص"),
       atWork + "٨:٠٢ ص", atWorkShort + "٨:٠٢ ص"},
      {"done with a time leaves it out", false, "done", "16:30", fixed(dayComplete, true),
       dayComplete, dayComplete},
      {"done without a time", false, "done", std::nullopt, fixed(dayComplete, true), dayComplete,
       dayComplete},
      {"none", false, "none", std::nullopt, fixed(notYet, false), notYet, notYet},
      {"none with a time", false, "none", "08:02", fixed(notYet, false), notYet, notYet},
      {"empty state", false, "", std::nullopt, fixed(notYet, false), notYet, notYet},
      {"in in capitals", false, "IN", "08:02", fixed(notYet, false), notYet, notYet},
      {"in with a leading space", false, " in", "08:02", fixed(notYet, false), notYet, notYet},
      {"in with a trailing space", false, "in ", "08:02", fixed(notYet, false), notYet, notYet},
      {"Done capitalised", false, "Done", std::nullopt, fixed(notYet, false), notYet, notYet},
      {"another word", false, "out", std::nullopt, fixed(notYet, false), notYet, notYet},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Date and remaining leave are the same for each row, so differences between the rows come
    // from the state, the time and the signed-out flag alone.
    const TovalEntry entry{foundation::Date(0), 12, row.attState, row.attTime, row.signedOut};
    const AttendanceLine line = attendanceLine(entry);
    EXPECT_EQ(line, row.expected);
    // The expected line is built with the same formatted call that a faulty formatter would affect
    // on both sides. These checks compare with plain joined strings, for example the at-work
    // prefix followed by "08:02".
    EXPECT_EQ(line.text.fallbackText(), row.shownText);
    EXPECT_EQ(line.shortText.fallbackText(), row.shownShort);
  }
}

TEST(AttendanceLine, AtWorkKeysAreTheLiteralsWithOnePlaceholder) {
  // A string table translates the line under these keys, whatever the time.
  const AttendanceLine line =
      attendanceLine({foundation::Date(0), std::nullopt, "in", "08:02", false});
  // The key keeps "%@" where the time goes, so one translation serves all times. Changing a
  // literal changes its key, and a table entry under the former key is no longer found.
  EXPECT_EQ(line.text.tableKey(), atWork + "%@");
  EXPECT_EQ(line.shortText.tableKey(), atWorkShort + "%@");
  EXPECT_EQ(line.text.argument(), "08:02");
}

}  // namespace
}  // namespace toval
