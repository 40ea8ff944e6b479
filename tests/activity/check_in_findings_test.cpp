// What the doctor says of a state record: the decoder's own errors, the keys it ignores, and
// check-ins that decode but make the timer mislead.

#include "activity/check_in_findings.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "activity/attendance_live_activity_widget.hpp"
#include "platform/widgetkit/widget.hpp"

namespace toval {
namespace {

using widgetkit::Finding;
using Severity = Finding::Severity;

// The fixed now for every finding, so ages such as "4 h 00 min ago" do not depend on when the
// tests run.
const foundation::Date kNow = *foundation::Date::fromISO8601("2026-12-18T09:30:00Z");

// Takes the host's path, from raw record text through the widget's erased stateDiagnostics, so
// decoder errors and ignored keys are included. std::get throws if the widget is no longer
// described as an activity.
std::vector<Finding> stateFindings(const std::string& record) {
  const widgetkit::WidgetDescription widget = widgetkit::describe(AttendanceLiveActivityWidget{});
  return std::get<widgetkit::ActivityWidgetDescription>(widget).stateDiagnostics(record, kNow);
}

std::string codes(const std::vector<Finding>& findings) {
  std::string text;
  for (const Finding& finding : findings) text += finding.code + " ";
  return text;
}

// Calls checkInFindings directly with a decoded state, so only the judgement of the instant is
// tested, not the decoding.
TEST(CheckInFindingsTest, ACheckInThatDecodesButMisleadsSaysWhatTheTimerShows) {
  struct Case {
    const char* label;
    double checkIn;  // seconds since 2001-01-01, as the record holds it
    std::string code;
    Severity severity;
    std::string shown;
    std::string inMessage;
  };
  // 978307200 is the number of seconds from 1970 to 2001. Added to 05:30 today it gives an instant
  // in 2057, and the finding must recognise the offset and report 05:30, four hours ago. The
  // year-ahead case must stay a plain future check-in, since taking the offset off would land it
  // decades in the past. Exactly 20 hours is still a normal timer; 21 hours is stale, though the
  // timer shows 20:00:00 for both.
  const double now = kNow.timeIntervalSinceReferenceDate();
  const std::vector<Case> cases = {
      {"four hours ago", now - 4 * 3600, "timer", Severity::info, "4:00:00", "4:00:00"},
      {"ten minutes ahead", now + 600, "check-in-future", Severity::warning, "0:00",
       "10 min from now"},
      {"today at 05:30, counted from 1970", now - 4 * 3600 + 978307200,
       "check-in-counted-from-1970", Severity::error, "0:00",
       "2026-12-18T05:30:00.000Z (4 h 00 min ago)"},
      {"tomorrow's shift, counted from 1970", now + 20 * 3600 + 978307200,
       "check-in-counted-from-1970", Severity::error, "0:00", "from now"},
      {"a year ahead", now + 365 * 86400.0, "check-in-future", Severity::warning, "0:00",
       "days from now"},
      {"twenty-one hours ago", now - 21 * 3600, "check-in-stale", Severity::warning, "20:00:00",
       "21 h 00 min ago"},
      {"at the timer's last second", now - 20 * 3600, "timer", Severity::info, "20:00:00",
       "20:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<Finding> findings = checkInFindings({foundation::Date(c.checkIn)}, kNow);
    ASSERT_FALSE(findings.empty());
    // The first finding carries the verdict and the last the timer's text; for an ordinary
    // check-in both may be the same element.
    const Finding& finding = findings.front();
    EXPECT_EQ(finding.code, c.code) << codes(findings);
    EXPECT_EQ(finding.severity, c.severity);
    EXPECT_EQ(finding.subject, "checkInDate");
    EXPECT_EQ(finding.shown, c.shown);
    EXPECT_NE(finding.message.find(c.inMessage), std::string::npos) << finding.message;
    // Every account closes with what the timer shows.
    EXPECT_EQ(findings.back().code, "timer");
    EXPECT_EQ(findings.back().shown, c.shown);
  }
}

TEST(CheckInFindingsTest, TheDecodersErrorsAndIgnoredKeysComeFromTheDecoderItself) {
  struct Case {
    const char* label;
    std::string record;
    std::vector<std::string> codes;  // in order
    std::string firstSubject;
  };
  // 819264600 is 2026-12-18T05:30:00Z counted from 2001, four hours before kNow, so a record
  // holding it under the right key yields the ordinary timer finding. When the record as a whole
  // cannot be read as an object there is no key to name, and the subject is the state record.
  const std::vector<Case> cases = {
      {"a date as text",
       R"({"checkInDate": "2026-12-18T05:30:00Z"})",
       {"typeMismatch"},
       "checkInDate"},
      {"null", R"({"checkInDate": null})", {"valueNotFound"}, "checkInDate"},
      {"a near miss of the key",
       R"({"checkIn": 819264600})",
       {"keyNotFound", "ignored-key"},
       "checkInDate"},
      {"not JSON", "checkInDate: yesterday", {"dataCorrupted"}, "state record"},
      {"a list", "[819264600]", {"typeMismatch"}, "state record"},
      {"keys the decoder ignores",
       R"({"checkInDate": 819264600, "shift": "morning", "v": 2})",
       {"timer", "ignored-key", "ignored-key"},
       "checkInDate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<Finding> findings = stateFindings(c.record);
    std::vector<std::string> found;
    for (const Finding& finding : findings) found.push_back(finding.code);
    // Compares whole lists, so order and count matter: a missing key is reported before the
    // ignored one.
    EXPECT_EQ(found, c.codes);
    ASSERT_FALSE(findings.empty());
    EXPECT_EQ(findings.front().subject, c.firstSubject);
  }
  const std::vector<Finding> nearMiss = stateFindings(R"({"checkIn": 819264600})");
  ASSERT_EQ(nearMiss.size(), 2u);
  EXPECT_EQ(nearMiss[1].severity, Severity::warning);
  EXPECT_NE(nearMiss[1].message.find("did you mean \"checkInDate\"?"), std::string::npos);
}

// Keeps the output bounded however many keys are unknown. Of the 5000 extra keys the closing
// finding counts 4980, which leaves 20 to be named one by one.
TEST(CheckInFindingsTest, ARecordOfThousandsOfKeysNamesAFewAndCountsTheRest) {
  std::string record = R"({"checkInDate": 819264600)";
  for (int i = 0; i < 5000; ++i) record += ",\"k" + std::to_string(i) + "\": " + std::to_string(i);
  record += "}";
  const std::vector<Finding> findings = stateFindings(record);
  ASSERT_FALSE(findings.empty());
  EXPECT_LT(findings.size(), 40u);
  EXPECT_EQ(findings.back().code, "ignored-keys");
  // The fifth character is the space, so a longer number starting with 4980 does not pass.
  EXPECT_EQ(findings.back().message.substr(0, 5), "4980 ");
}

}  // namespace
}  // namespace toval
