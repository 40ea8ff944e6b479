/*
 * Pins down the JSON form of the activity's state, a single number of seconds under "checkInDate",
 * and the equality and hashing of states. Two helpers carry a state through the coder in each
 * direction, and the tests feed them valid, malformed and unrepresentable values. Malformed
 * records also go through the widget, which has to report the same error kind and key as the
 * state's own decoder. The attributes hold no data: they write an empty object and accept even
 * input that is not JSON.
 */
#include "activity/toval_attendance_attributes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "activity/attendance_live_activity_widget.hpp"
#include "platform/foundation/keyed_record.hpp"
#include "platform/widgetkit/widget_configuration.hpp"

namespace toval {
namespace {

using ContentState = TovalAttendanceAttributes::ContentState;
using Kind = foundation::DecodingError::Kind;

// Parsing the text and reading the key happen in one call, so a caller can catch a DecodingError
// from either step.
ContentState read(std::string_view record) {
  return ContentState::decode(foundation::JSONDecoder().container(record));
}

// The state must be encoded into the container before json() is asked for the text. An
// EncodingError from either step reaches the caller.
std::string write(const ContentState& state) {
  foundation::KeyedEncodingContainer writer = foundation::JSONEncoder().container();
  state.encode(writer);
  return writer.json();
}

TEST(ContentStateTest, RecordsWithADateUnderCheckInDateRead) {
  struct Case {
    const char* label;
    const char* record;
    // Counted from the start of 2001, so 0 is that instant and -86400.5 lies one day and half a
    // second before it.
    double secondsSinceReferenceDate;
  };
  const Case cases[] = {
      {"integer", R"({"checkInDate":756000000})", 756000000},
      {"fraction", R"({"checkInDate":756000000.25})", 756000000.25},
      {"exponent", R"({"checkInDate":7.56e8})", 756000000},
      {"negative, before 2001", R"({"checkInDate":-86400.5})", -86400.5},
      {"zero", R"({"checkInDate":0})", 0},
      {"further keys ignored", R"({"shift":{"id":[1,2]},"checkInDate":5,"note":null})", 5},
      {"white space", " {\n\t\"checkInDate\" : 12 } ", 12},
  };
  for (const auto& c : cases) {
    // Exact comparison is fair here: the fractions .25 and .5 have exact binary forms, so reading
    // the decimal text loses nothing.
    EXPECT_EQ(read(c.record).checkInDate, foundation::Date(c.secondsSinceReferenceDate)) << c.label;
  }
}

TEST(ContentStateTest, RecordsWithoutADateFailWithTheDecodersKindAndKey) {
  struct Case {
    const char* label;
    const char* record;
    Kind kind;
    // Empty when the failure concerns the record as a whole, such as broken syntax or a top-level
    // array, and not one key.
    std::optional<std::string> key;
  };
  const Case cases[] = {
      {"missing key", R"({"checkIn":756000000})", Kind::keyNotFound, "checkInDate"},
      {"key in another case", R"({"checkindate":756000000})", Kind::keyNotFound, "checkInDate"},
      {"empty record", "{}", Kind::keyNotFound, "checkInDate"},
      {"a text", R"({"checkInDate":"2024-12-01T08:02:00Z"})", Kind::typeMismatch, "checkInDate"},
      {"a boolean", R"({"checkInDate":true})", Kind::typeMismatch, "checkInDate"},
      {"an array", R"({"checkInDate":[756000000]})", Kind::typeMismatch, "checkInDate"},
      {"null", R"({"checkInDate":null})", Kind::valueNotFound, "checkInDate"},
      {"a top-level array", R"([{"checkInDate":756000000}])", Kind::typeMismatch, std::nullopt},
      {"not JSON", "checkInDate=756000000", Kind::dataCorrupted, std::nullopt},
      {"cut short", R"({"checkInDate":7560)", Kind::dataCorrupted, std::nullopt},
      {"empty input", "", Kind::dataCorrupted, std::nullopt},
  };
  const widgetkit::ActivityWidgetDescription widget = AttendanceLiveActivityWidget{}.body();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    try {
      read(c.record);
      // Reached only if read returns. The failure is not fatal and throws nothing, so the widget
      // is still tried with the same record.
      ADD_FAILURE() << "read a state";
    } catch (const foundation::DecodingError& error) {
      EXPECT_EQ(error.kind(), c.kind) << error.what();
      EXPECT_EQ(error.key(), c.key) << error.what();
    }
    // The Live Activity host gets the same failure through the widget.
    try {
      widget.presentations(c.record);
      ADD_FAILURE() << "the widget drew a state";
    } catch (const foundation::DecodingError& error) {
      EXPECT_EQ(error.kind(), c.kind) << error.what();
      EXPECT_EQ(error.key(), c.key) << error.what();
    }
  }
}

TEST(ContentStateTest, WrittenStatesReadBackEqualWithTheSameHash) {
  // The long fraction needs enough written digits to give back the same double, and -978307200 is
  // the start of 1970. Negative zero may lose its sign in the text without failing, since -0.0 ==
  // 0.0.
  const double instants[] = {0, 756000000, 756000000.123456789, -978307200, 1e15, -0.0};
  for (const double seconds : instants) {
    const ContentState state{foundation::Date(seconds)};
    const ContentState back = read(write(state));
    EXPECT_EQ(back, state) << seconds;
    EXPECT_EQ(std::hash<ContentState>{}(back), std::hash<ContentState>{}(state)) << seconds;
  }
  // A round trip would also pass with any other format that both sides share, so the exact text is
  // fixed here: a whole number is written without fraction or exponent.
  EXPECT_EQ(write(ContentState{foundation::Date(756000000)}), R"({"checkInDate":756000000})");
}

TEST(ContentStateTest, StatesAreTheirInstant) {
  const ContentState state{foundation::Date(756000000)};
  EXPECT_EQ(state, ContentState{foundation::Date(756000000)});
  // Equal states must hash alike, or lookups in hashed containers would miss them. Different
  // hashes for different states are not demanded, because collisions are allowed.
  EXPECT_EQ(std::hash<ContentState>{}(state),
            std::hash<ContentState>{}(ContentState{foundation::Date(756000000)}));
  EXPECT_NE(state, ContentState{foundation::Date(756000001)});
  EXPECT_NE(state, ContentState{foundation::Date(755999999)});
  // The same instant written as zero or negative zero is one state, and hashes alike.
  EXPECT_EQ(ContentState{foundation::Date(0.0)}, ContentState{foundation::Date(-0.0)});
  // The two zeros compare equal but differ in their sign bit, so a hash over the raw bytes would
  // break the rule that equal values hash alike.
  EXPECT_EQ(std::hash<ContentState>{}(ContentState{foundation::Date(0.0)}),
            std::hash<ContentState>{}(ContentState{foundation::Date(-0.0)}));
}

TEST(ContentStateTest, InstantsJSONCannotHoldAreRefusedOnWriting) {
  // JSON has no notation for a NaN or an infinity, so writing has to throw and not produce text
  // that no reader accepts.
  for (const double seconds : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    EXPECT_THROW(write(ContentState{foundation::Date(seconds)}), foundation::EncodingError)
        << seconds;
  }
}

TEST(TovalAttendanceAttributesTest, WriteAnEmptyRecordAndReadFromAnyInput) {
  foundation::KeyedEncodingContainer writer = foundation::JSONEncoder().container();
  TovalAttendanceAttributes{}.encode(writer);
  EXPECT_EQ(writer.json(), "{}");

  const foundation::JSONDecoder decoder;
  for (const char* input :
       {"{}", R"({"checkInDate":5,"name":"x"})", "[1,2]", "null", "not JSON", ""}) {
    // This decode receives the raw input and no container, so text that would fail to parse for a
    // state passes here.
    EXPECT_NO_THROW(TovalAttendanceAttributes::decode(decoder, input)) << input;
  }
}

}  // namespace
}  // namespace toval
