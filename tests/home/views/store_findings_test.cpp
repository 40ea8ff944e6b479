// The doctor's account of the shared store, checked against stores the host app (or a slip in it)
// can leave: each fall-back is named by its key, with what was stored and what the widget shows.

#include "home/views/store_findings.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "home/data/load_entry.hpp"
#include "tests/home/data/shared_store.hpp"

namespace toval {
namespace {

using foundation::PropertyListValue;
using widgetkit::Finding;
using Severity = Finding::Severity;
using Value = PropertyListValue;
using testing::Arrangement;
using testing::SharedStore;

// The widget's line for someone who has not yet recorded attendance; the cases below expect it
// wherever the state is empty, unknown or of the wrong type.
const std::string kNotYet = "لم تسجّل حضورك بعد";
// The widget's line asking the user to sign in, expected whenever the store as a whole cannot be
// read.
const std::string kSignIn = "سجّل الدخول في توفال";

// The findings other than the closing account of the entry, which every run ends with.
std::vector<Finding> findingsFor(const Arrangement& arrange) {
  // Must stay alive until storeFindings() returns, because its destructor removes the files and
  // resets the containers root.
  SharedStore store;
  arrange(store);
  std::vector<Finding> findings = storeFindings();
  EXPECT_FALSE(findings.empty());
  // ASSERT macros cannot be used in a function that returns a value, so the failure is recorded
  // above and this guard keeps back() and pop_back() off an empty vector.
  if (!findings.empty()) {
    EXPECT_EQ(findings.back().code, "entry");
    findings.pop_back();
  }
  return findings;
}

// Gives the first match, or null if there is none. The pointer leads into the caller's vector,
// which must outlive it and stay unchanged.
const Finding* withCode(const std::vector<Finding>& findings, const std::string& code) {
  const auto found = std::find_if(findings.begin(), findings.end(),
                                  [&](const Finding& finding) { return finding.code == code; });
  return found == findings.end() ? nullptr : &*found;
}

// Joins the codes with spaces for failure messages, so a failed lookup shows which findings did
// come.
std::string codes(const std::vector<Finding>& findings) {
  std::string text;
  for (const Finding& finding : findings) text += finding.code + " ";
  return text;
}

// A complete at-work store with one entry changed. A known key is overwritten, so ("widget_leave",
// 2.5) keeps the state "in" and the time "08:02"; an unknown key such as "widget_shift_name" is
// added as a fourth entry.
Value::Dictionary atWorkWith(const std::string& key, Value value) {
  Value::Dictionary entries = {{"widget_leave", Value::integer(12)},
                               {"widget_att_state", Value::string("in")},
                               {"widget_att_time", Value::string("08:02")}};
  entries.insert_or_assign(key, std::move(value));
  return entries;
}

// Covers a balance of 0, a finished day and a negative balance with no time stored, all of which
// are valid. Notes of severity info are allowed, because the finished day still holds "08:02", a
// time its line leaves out.
TEST(StoreFindingsTest, AStoreTheWidgetReadsAsMeantHasNothingToReport) {
  for (const Value::Dictionary& entries :
       {atWorkWith("widget_leave", Value::integer(0)),
        atWorkWith("widget_att_state", Value::string("done")),
        Value::Dictionary{{"widget_leave", Value::integer(-2)},
                          {"widget_att_state", Value::string("none")}}}) {
    const std::vector<Finding> findings = findingsFor(testing::stored(entries));
    EXPECT_TRUE(findings.empty() ||
                std::all_of(findings.begin(), findings.end(),
                            [](const Finding& f) { return f.severity == Severity::info; }))
        << codes(findings);
    // Checked by code as well, since the severity test above would let it through as info; 0 and
    // -2 are balances, not missing ones.
    EXPECT_EQ(withCode(findings, "leave-missing"), nullptr);
  }
}

// Each case stores one slip and looks up the finding it should cause. The severity follows the
// outcome: a warning where the widget falls back or a key goes astray, info where the value still
// works or is merely left unused.
TEST(StoreFindingsTest, EachFallBackIsNamedByKeyWithWhatWasStoredAndWhatIsShown) {
  struct Case {
    const char* label;
    Value::Dictionary entries;
    std::string code;
    Severity severity;
    std::string subject;
    // Written as the doctor prints it, with texts in quotes, so the text "12" and the integer 12
    // can be told apart. Empty when the key is not in the store.
    std::optional<std::string> stored;
    // What the widget puts in place of the value, or empty when the finding's subject does not
    // appear in the widget at all.
    std::optional<std::string> shown;
    std::string inMessage;  // a phrase the message must hold
  };
  // Neighbouring cases mark the boundaries. The real 3.0 is whole and shows as 3, while 2.5
  // becomes a dash. UINT64_MAX is a whole number but lies above the signed limit of
  // 9223372036854775807. A number stored as the state or the time is taken as its decimal text, so
  // 1 is an unknown state rather than a wrong type and 8.02 is shown as it stands, whereas a date
  // gives no text at all.
  const std::vector<Case> cases = {
      {"leave as a text of digits", atWorkWith("widget_leave", Value::string("12")),
       "leave-not-a-number", Severity::warning, "widget_leave", "\"12\"", "—",
       "store it as the integer 12"},
      {"leave with a fraction", atWorkWith("widget_leave", Value::real(2.5)), "leave-not-whole",
       Severity::warning, "widget_leave", "2.5", "—", "not a whole number"},
      {"leave past 64 bits", atWorkWith("widget_leave", Value::unsignedInteger(UINT64_MAX)),
       "leave-out-of-range", Severity::warning, "widget_leave", "18446744073709551615", "—",
       "signed 64-bit"},
      {"leave as a boolean", atWorkWith("widget_leave", Value::boolean(true)), "leave-wrong-type",
       Severity::warning, "widget_leave", "true", "—", "a boolean"},
      {"leave as a whole real", atWorkWith("widget_leave", Value::real(3.0)), "leave-whole-real",
       Severity::info, "widget_leave", "3", "3", "integer 3"},
      {"a state in capitals", atWorkWith("widget_att_state", Value::string("IN")), "state-unknown",
       Severity::warning, "widget_att_state", "\"IN\"", kNotYet, "did you mean \"in\"?"},
      {"a state with a space", atWorkWith("widget_att_state", Value::string(" done")),
       "state-unknown", Severity::warning, "widget_att_state", "\" done\"", kNotYet,
       "did you mean \"done\"?"},
      {"the empty state", atWorkWith("widget_att_state", Value::string("")), "state-empty",
       Severity::warning, "widget_att_state", "\"\"", kNotYet, "\"in\" (at work)"},
      {"a state as a number", atWorkWith("widget_att_state", Value::integer(1)), "state-unknown",
       Severity::warning, "widget_att_state", "1", kNotYet, "decimal text"},
      {"a state as a date", atWorkWith("widget_att_state", Value::date(0)), "state-wrong-type",
       Severity::warning, "widget_att_state", "<date 2001-01-01T00:00:00Z>", kNotYet, "a date"},
      {"at work with the time as a date", atWorkWith("widget_att_time", Value::date(0)),
       "time-wrong-type", Severity::warning, "widget_att_time", "<date 2001-01-01T00:00:00Z>",
       "أنت على رأس العمل · ", "ends in its separator"},
      {"at work with the time as a number", atWorkWith("widget_att_time", Value::real(8.02)),
       "time-number", Severity::warning, "widget_att_time", "8.02", "\"8.02\"", "\"08:02\""},
      {"at work with no time",
       {{"widget_leave", Value::integer(12)}, {"widget_att_state", Value::string("in")}},
       "time-missing",
       Severity::warning,
       "widget_att_time",
       std::nullopt,
       "أنت على رأس العمل · ",
       "separator"},
      {"a time the day-complete line leaves out",
       atWorkWith("widget_att_state", Value::string("done")), "time-unused", Severity::info,
       "widget_att_time", "\"08:02\"", std::nullopt, "only while"},
      {"a plural of the leave key",
       {{"widget_leaves", Value::integer(12)}, {"widget_att_state", Value::string("in")}},
       "near-miss-key",
       Severity::warning,
       "widget_leaves",
       "12",
       std::nullopt,
       "\"widget_leave\", which the store lacks"},
      {"the state key in camel case",
       {{"widget_leave", Value::integer(12)}, {"widgetAttState", Value::string("in")}},
       "near-miss-key",
       Severity::warning,
       "widgetAttState",
       "\"in\"",
       std::nullopt,
       "\"widget_att_state\""},
      {"a key of the widget's kind that it never reads",
       atWorkWith("widget_shift_name", Value::string("2026-12-18")), "unknown-key", Severity::info,
       "widget_shift_name", "\"2026-12-18\"", std::nullopt, "no such key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<Finding> findings = findingsFor(testing::stored(c.entries));
    // Looked up by code rather than by position, because one slip can have further effects: the
    // store with "widget_leaves" lacks both the real leave key and a time.
    const Finding* finding = withCode(findings, c.code);
    ASSERT_NE(finding, nullptr) << codes(findings);
    EXPECT_EQ(finding->severity, c.severity);
    EXPECT_EQ(finding->subject, c.subject);
    EXPECT_EQ(finding->stored, c.stored);
    EXPECT_EQ(finding->shown, c.shown);
    // Only a telling phrase is matched, so the wording around it can change without breaking the
    // case.
    EXPECT_NE(finding->message.find(c.inMessage), std::string::npos) << finding->message;
  }
}

// When the whole store fails, the first finding must give the cause and a later one the effect,
// which is that the widget shows its signed-out line.
TEST(StoreFindingsTest, AStoreThatCannotBeReadIsNamedWithItsSignedOutResult) {
  struct Case {
    const char* label;
    Arrangement arrange;
    std::string code;
    Severity severity;
  };
  // The arrangements go one step further each time: no folder, a folder without the file, an empty
  // file, then contents that do not parse. The last puts a directory at the file's own path, so
  // the path exists but is not a file.
  const std::vector<Case> cases = {
      {"no container", testing::noContainer(), "container-missing", Severity::error},
      {"a container without a store", testing::containerWithoutStore(), "store-missing",
       Severity::warning},
      {"an empty file", testing::storeBytes(""), "store-empty", Severity::warning},
      {"bytes that are no property list", testing::storeBytes("bplist00 but nothing after"),
       "store-unparsable", Severity::error},
      {"XML that is no property list", testing::storeBytes("<?xml version=\"1.0\"?><html/>"),
       "store-unparsable", Severity::error},
      {"a folder where the store belongs",
       [](const SharedStore& store) { std::filesystem::create_directories(store.storePath()); },
       "store-not-a-file", Severity::error},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<Finding> findings = findingsFor(c.arrange);
    // front() needs an element, and the closing "entry" finding has already been taken off, so an
    // empty list here means the failure went unreported.
    ASSERT_FALSE(findings.empty());
    EXPECT_EQ(findings.front().code, c.code) << codes(findings);
    EXPECT_EQ(findings.front().severity, c.severity);
    // The fault belongs to the store and not to one value, so the subject is the group's name
    // instead of a key.
    EXPECT_EQ(findings.front().subject, "group.toval");
    const Finding* signedOut = withCode(findings, "signed-out");
    ASSERT_NE(signedOut, nullptr) << codes(findings);
    EXPECT_EQ(signedOut->shown, kSignIn);
  }
}

// A value the reader refuses (here a text that is not UTF-8) is absent to the widget, and the
// doctor says it is there but does not read, rather than that it is missing.
TEST(StoreFindingsTest, AValueThatDoesNotReadIsToldApartFromAMissingOne) {
  // Plain ASCII, which a binary property list stores one byte per character, so the text can be
  // found in the file as it stands. It must not occur in either key, because the first match is
  // the one replaced.
  const std::string placeholder = "PLACEHOLDER";
  std::string file = foundation::writeBinaryPropertyList(
      {{"widget_leave", Value::integer(3)}, {"widget_att_state", Value::string(placeholder)}});
  // Eleven bytes replace eleven. The format records each string's length and each object's offset,
  // so a replacement of another size would break the file itself and test an unparsable store
  // instead of one unreadable value.
  file.replace(file.find(placeholder), placeholder.size(),
               "in\xC0\xAF\xED\xA0\x80\xF8\x88\x80\x80");
  const std::vector<Finding> findings = findingsFor(testing::storeBytes(file));
  const Finding* finding = withCode(findings, "value-unreadable");
  ASSERT_NE(finding, nullptr) << codes(findings);
  EXPECT_EQ(finding->subject, "widget_att_state");
  EXPECT_EQ(finding->severity, Severity::warning);
  EXPECT_EQ(finding->shown, kNotYet);
  // The key is in the store, so reporting it as missing as well would send the reader after the
  // wrong fault.
  EXPECT_EQ(withCode(findings, "state-missing"), nullptr);
}

TEST(StoreFindingsTest, AnUnreadableStoreIsToldApartFromAMissingOne) {
  // The mode set below does not stop root from reading, so the case cannot be arranged for that
  // user.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  SharedStore store;
  store.write(atWorkWith("widget_leave", Value::integer(1)));
  // Removes every permission from the file but leaves its folders open, so the store can be found
  // but not read.
  ASSERT_EQ(::chmod(store.storePath().c_str(), 0), 0);
  // Called directly because the mode has to change between writing and asking. The mode is put
  // back straight after, before a failed ASSERT can leave the test.
  const std::vector<Finding> findings = storeFindings();
  ::chmod(store.storePath().c_str(), 0600);
  ASSERT_FALSE(findings.empty());
  EXPECT_EQ(findings.front().code, "store-unreadable");
  // The system's own reason has to reach the message, not just the code.
  EXPECT_NE(findings.front().message.find("Permission denied"), std::string::npos)
      << findings.front().message;
}

// The doctor reads through the widget's own reader: what it reports the widget shows is what
// loadEntry gives, and asking leaves the store as it was.
TEST(StoreFindingsTest, TheAccountOfTheEntryIsTheReadersAndNothingIsWritten) {
  SharedStore store;
  // A balance stored as text and a state without a time: two slips whose effects both show in the
  // closing account.
  store.write({{"widget_leave", Value::string("12")}, {"widget_att_state", Value::string("in")}});
  // Taken after the write, so any later change comes from the reading.
  const auto before = std::filesystem::last_write_time(store.storePath());
  const std::vector<Finding> findings = storeFindings();
  ASSERT_FALSE(findings.empty());
  // Read while the same store is still in place, so both accounts rest on the same file.
  const TovalEntry entry = loadEntry();
  EXPECT_FALSE(entry.leaveRemaining.has_value());
  // The absent balance appears as a dash, and the line ends in its separator because no time
  // follows it.
  EXPECT_EQ(findings.back().message,
            "the widget shows the balance — and the line \"أنت على رأس العمل · \"");
  EXPECT_EQ(std::filesystem::last_write_time(store.storePath()), before);
  // Counts the entries in the store's folder. One means the property list is still alone there,
  // with no extra file left beside it, which the modification time would not reveal.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(store.storePath().parent_path()),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
}  // namespace toval
