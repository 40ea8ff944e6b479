/*
 * Feeds JSON texts to parseStoreEvents with one fixed range of instants and checks the events that
 * come back, or the InputError thrown instead. Two tests cover accepted input: how JSON values
 * become property-list values, and how events are sorted. The third runs a table of refused texts
 * and holds their messages to a common form: a telling fragment, at most 200 characters, no line
 * break.
 */
#include "workbench/time/simulation_events.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/errors.hpp"

namespace host {
namespace {

using foundation::Date;
using foundation::PropertyListValue;

// The range the parser is given. An event exactly at its start is accepted in the ordering test,
// while 02:59:59 and 19:00:01, one second beyond either end, are refused.
const Date kFrom = *Date::fromISO8601("2026-12-18T03:00:00Z");
const Date kTo = *Date::fromISO8601("2026-12-18T19:00:00Z");

TEST(StoreEvents, NumbersAreIntegersWhenWholeAndDatesAreDates) {
  const std::vector<StoreEvent> events = parseStoreEvents(
      R"([{"at": "2026-12-18T04:00:00Z", "write": {"whole": 12, "whole real": 12.0,
            "negative": -3, "real": 2.5, "huge": 18446744073709551615, "text": "in",
            "flag": true, "day": {"date": "2026-12-18T08:02:00Z"}}}])",
      kFrom, kTo);
  ASSERT_EQ(events.size(), 1u);
  // Copied into a map so that the checks do not depend on the order of the writes. A missing key
  // makes `at` throw, which fails the test.
  std::map<std::string, PropertyListValue> written(events[0].writes.begin(),
                                                   events[0].writes.end());
  EXPECT_EQ(written.at("whole"), PropertyListValue::integer(12));
  // 12.0 has no fraction, so it must arrive as the integer 12, while 2.5 stays real.
  EXPECT_EQ(written.at("whole real"), PropertyListValue::integer(12));
  EXPECT_EQ(written.at("negative"), PropertyListValue::integer(-3));
  EXPECT_EQ(written.at("real"), PropertyListValue::real(2.5));
  // This is the largest unsigned 64-bit number. It does not fit a signed one, so it needs the
  // unsigned form rather than a rounded real.
  EXPECT_EQ(written.at("huge"), PropertyListValue::unsignedInteger(18446744073709551615u));
  EXPECT_EQ(written.at("text"), PropertyListValue::string("in"));
  EXPECT_EQ(written.at("flag"), PropertyListValue::boolean(true));
  // A date is written in JSON as an object with a "date" key, and is compared here as seconds from
  // the reference date.
  EXPECT_EQ(written.at("day"),
            PropertyListValue::date(
                Date::fromISO8601("2026-12-18T08:02:00Z")->timeIntervalSinceReferenceDate()));
}

TEST(StoreEvents, AreOrderedByInstantKeepingTheFilesOrderWithinOne) {
  const std::vector<StoreEvent> events = parseStoreEvents(
      R"([{"at": "2026-12-18T09:00:00Z", "reload": true},
          {"at": "2026-12-18T05:00:00Z", "write": {"a": 1}},
          {"at": "2026-12-18T09:00:00Z", "delete": ["a"]},
          {"at": "2026-12-18T03:00:00Z", "write": {"a": 2}}])",
      kFrom, kTo);
  std::vector<StoreEvent::Action> actions;
  for (const StoreEvent& event : events) actions.push_back(event.action);
  using Action = StoreEvent::Action;
  // The 03:00 and 05:00 writes come first although the file lists them last and second. The two
  // 09:00 events keep the file's order, reload before delete, so a sort that is not stable could
  // fail here.
  EXPECT_EQ(actions, (std::vector{Action::write, Action::write, Action::reload, Action::remove}));
  EXPECT_EQ(events.back().keys, std::vector<std::string>{"a"});
}

// One reload event at 04:00 with `action` in place of its reload.
std::string eventWith(const std::string& action) {
  // `action` is a bare key and value without braces, such as "write": {"k": 1}; the closing brace
  // and bracket are added here.
  return R"([{"at": "2026-12-18T04:00:00Z", )" + action + "}]";
}

TEST(StoreEvents, RefuseWhatTheDayCannotTake) {
  struct Case {
    std::string label;
    std::string json;
    std::string named;  // in the message
  };
  // One level of recursion for each of 200,000 brackets could exhaust the stack, so the refusal
  // has to come from the depth limit, with an ordinary error.
  const std::string nested(200'000, '[');
  const std::string longName(100'000, 'x');
  std::string tooMany = "[";
  // The `<=` makes maximumEvents + 1 events, one more than the limit. They are valid one by one,
  // so only their number can be refused.
  for (std::size_t i = 0; i <= maximumEvents; ++i) {
    tooMany += std::string(i == 0 ? "" : ",") + R"({"at": "2026-12-18T04:00:00Z", "reload": true})";
  }
  tooMany += "]";
  // `named` ties a refusal to its reason, so a text refused for something else still fails. Events
  // are counted from 1: in "second event bad" the 7 is event 2. The long names and texts check
  // that quoted input is shortened in the message.
  const Case cases[] = {
      {"not JSON", R"([{"at": )", "not JSON"},
      {"not a list", R"({"at": "2026-12-18T04:00:00Z", "reload": true})", "list"},
      {"no instant", R"([{"reload": true}])", "event 1"},
      {"not an instant", R"([{"at": "at four", "reload": true}])", "ISO-8601"},
      {"before the range", R"([{"at": "2026-12-18T02:59:59Z", "reload": true}])", "outside"},
      {"after the range", R"([{"at": "2026-12-18T19:00:01Z", "reload": true}])", "outside"},
      {"unknown action", R"([{"at": "2026-12-18T04:00:00Z", "rewrite": {"a": 1}}])", "rewrite"},
      {"two actions", R"([{"at": "2026-12-18T04:00:00Z", "reload": true, "delete": ["a"]}])",
       "one action"},
      {"no action", R"([{"at": "2026-12-18T04:00:00Z"}])", "one action"},
      {"null value", R"([{"at": "2026-12-18T04:00:00Z", "write": {"a": null}}])", "store can hold"},
      {"list value", R"([{"at": "2026-12-18T04:00:00Z", "write": {"a": [1]}}])", "store can hold"},
      {"object value", R"([{"at": "2026-12-18T04:00:00Z", "write": {"a": {"b": 1}}}])",
       "store can hold"},
      {"bad date", R"([{"at": "2026-12-18T04:00:00Z", "write": {"a": {"date": "soon"}}}])",
       "ISO-8601"},
      {"delete of a text", R"([{"at": "2026-12-18T04:00:00Z", "delete": "a"}])", "delete"},
      {"reload false", R"([{"at": "2026-12-18T04:00:00Z", "reload": false}])", "reload"},
      {"second event bad", R"([{"at": "2026-12-18T04:00:00Z", "reload": true}, 7])", "event 2"},
      {"a value nested 200,000 deep",
       eventWith(R"("write": {"k": )" + nested + std::string(nested.size(), ']') + "}"),
       "nested deeper than 8 levels"},
      {"unclosed nesting 200,000 deep", nested, "nested deeper"},
      {"an instant given twice",
       R"([{"at": "2026-12-18T04:00:00Z", "at": "2026-12-18T05:00:00Z", "reload": true}])",
       R"(the key "at" is given twice)"},
      {"a key written twice", eventWith(R"("write": {"widget_leave": 3, "widget_leave": 4})"),
       R"("widget_leave" is given twice)"},
      {"the line of a repeated key", "[\n{\"at\": \"2026-12-18T04:00:00Z\",\n\"at\": 1}]",
       "(line 3)"},
      {"a number beyond a double", eventWith(R"("write": {"k": 1e400})"),
       "a number beyond the range of a double"},
      {"a huge negative number", eventWith(R"("write": {"k": -1e400})"), "beyond the range"},
      {"a 100 KB action", eventWith("\"" + longName + "\": true"), "unknown action \"xxx"},
      {"a 100 KB key of a bad value", eventWith(R"("write": {")" + longName + R"(": null})"),
       "store can hold"},
      {"a 100 KB text where a date goes",
       eventWith(R"("write": {"k": {"date": ")" + longName + R"("}})"), "ISO-8601"},
      {"a 100 KB list as a value", eventWith(R"("write": {"k": [")" + longName + R"("]})"),
       "store can hold"},
      {"more events than a run takes", tooMany, "more than 10000 events"},
  };
  for (const Case& c : cases) {
    try {
      parseStoreEvents(c.json, kFrom, kTo);
      // Reached only when nothing was thrown. An exception other than InputError passes the
      // handler below and fails the test as well.
      ADD_FAILURE() << c.label << ": accepted";
    } catch (const InputError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(c.named), std::string::npos) << c.label << ": " << message;
      // One short line, whatever the file holds: outside text is quoted and cut.
      EXPECT_LE(message.size(), 200u) << c.label << ": " << message.substr(0, 300);
      EXPECT_EQ(message.find('\n'), std::string::npos) << c.label;
    }
  }
}

}  // namespace
}  // namespace host
