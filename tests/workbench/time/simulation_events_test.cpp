#include "workbench/time/simulation_events.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/errors.hpp"

namespace host {
namespace {

using foundation::Date;
using foundation::PropertyListValue;

const Date kFrom = *Date::fromISO8601("2026-12-18T03:00:00Z");
const Date kTo = *Date::fromISO8601("2026-12-18T19:00:00Z");

TEST(StoreEvents, NumbersAreIntegersWhenWholeAndDatesAreDates) {
  const std::vector<StoreEvent> events = parseStoreEvents(
      R"([{"at": "2026-12-18T04:00:00Z", "write": {"whole": 12, "whole real": 12.0,
            "negative": -3, "real": 2.5, "huge": 18446744073709551615, "text": "in",
            "flag": true, "day": {"date": "2026-12-18T08:02:00Z"}}}])",
      kFrom, kTo);
  ASSERT_EQ(events.size(), 1u);
  std::map<std::string, PropertyListValue> written(events[0].writes.begin(),
                                                   events[0].writes.end());
  EXPECT_EQ(written.at("whole"), PropertyListValue::integer(12));
  EXPECT_EQ(written.at("whole real"), PropertyListValue::integer(12));
  EXPECT_EQ(written.at("negative"), PropertyListValue::integer(-3));
  EXPECT_EQ(written.at("real"), PropertyListValue::real(2.5));
  EXPECT_EQ(written.at("huge"), PropertyListValue::unsignedInteger(18446744073709551615u));
  EXPECT_EQ(written.at("text"), PropertyListValue::string("in"));
  EXPECT_EQ(written.at("flag"), PropertyListValue::boolean(true));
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
  EXPECT_EQ(actions, (std::vector{Action::write, Action::write, Action::reload, Action::remove}));
  EXPECT_EQ(events.back().keys, std::vector<std::string>{"a"});
}

TEST(StoreEvents, RefuseWhatTheDayCannotTake) {
  struct Case {
    const char* label;
    const char* json;
    const char* named;  // in the message
  };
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
  };
  for (const Case& c : cases) {
    try {
      parseStoreEvents(c.json, kFrom, kTo);
      ADD_FAILURE() << c.label << ": accepted";
    } catch (const InputError& error) {
      EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos)
          << c.label << ": " << error.what();
    }
  }
}

}  // namespace
}  // namespace host
