/*
 * Puts the shared preferences store into a chosen condition, calls loadEntry and compares the
 * complete entry it returns. The table-driven suites each vary one aspect: opening the store, the
 * kinds of each value, the signed-out rule, and files from other writers. They run with the clock
 * fixed, so the entry's date is known in advance. The tests after them make several calls in a
 * row, to show that a read takes the current contents and time and leaves the files alone.
 */
#include "home/data/load_entry.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include "platform/foundation/clock.hpp"
#include "platform/foundation/property_list_value.hpp"
#include "tests/home/data/shared_store.hpp"
#include "tests/support/case_name.hpp"

namespace toval {

// An absent time prints as the bare word absent and an empty one as a pair of quotes, so the two
// can be told apart in a failure. Adding the quotes yields a std::string, to which the literal in
// the other branch converts.
void PrintTo(const TovalEntry& entry, std::ostream* out) {
  *out << "{date " << entry.date.timeIntervalSinceReferenceDate() << ", leave "
       << (entry.leaveRemaining ? std::to_string(*entry.leaveRemaining) : "absent") << ", state \""
       << entry.attState << "\", time " << (entry.attTime ? "\"" + *entry.attTime + "\"" : "absent")
       << ", signedOut " << entry.signedOut << "}";
}

namespace {

using foundation::PropertyListValue;
using testing::Arrangement;
using testing::SharedStore;

constexpr double now = 756'000'000;  // 2024-12-15, seconds since 2001

// What the reader should make of a store, dated now.
struct Read {
  // Filled by an integer or a whole real that fits in 64 signed bits: 3.0 reads as 3 and -0.0 as
  // 0. A value such as 2.5 is neither rounded nor cut but leaves this empty.
  std::optional<std::int64_t> leaveRemaining;
  // The word "none" stands for a missing or unusable state. A stored empty text is kept as "", and
  // other words keep their case and spaces, so " In" stays " In".
  std::string attState;
  // Copied whatever the other keys hold, even when the user counts as signed out. Empty text is a
  // value here and differs from an absent time.
  std::optional<std::string> attTime;
  // True only if neither the leave nor the state could be used. A leave of 5 beside a boolean
  // state gives 5, "none" and false, while a time of "08:02" on its own gives true.
  bool signedOut;
};
// Adds the fixed date that the table rows leave out, so they state only what depends on the store.
TovalEntry dated(Read read) {
  return {foundation::Date(now), read.leaveRemaining, read.attState, read.attTime, read.signedOut};
}
// The common result for stores with nothing usable: a missing container, a corrupt file and keys
// of the wrong kind all end up here, and no error reaches the caller.
const Read signedOutEntry{std::nullopt, "none", std::nullopt, true};

struct Row {
  const char* label;
  Arrangement arrange;
  Read expected;
};

class LoadEntryTest : public ::testing::TestWithParam<Row> {
 protected:
  // The clock has to be fixed before loadEntry runs, since the entry takes its date from it and
  // the comparison covers that date.
  void SetUp() override { foundation::Clock::fix(foundation::Date(now)); }
  // The fixed clock is shared state that outlives the fixture. GoogleTest runs TearDown after a
  // failed assertion too, so later tests do not inherit the fixed time.
  void TearDown() override { foundation::Clock::unfix(); }
  // A member of the fixture, so each row works on a store object of its own.
  SharedStore store;
};

// Without this, GoogleTest would describe a failing parameter by its raw bytes.
void PrintTo(const Row& row, std::ostream* out) {
  *out << row.label;
}

TEST_P(LoadEntryTest, ReadsTheStoreWithItsFallBacks) {
  // The arrangement has to act on the store before the read, as loadEntry takes no argument and
  // finds the store by itself.
  GetParam().arrange(store);
  EXPECT_EQ(loadEntry(), dated(GetParam().expected));
}

// As a leave the number is used directly; as a state or a time it becomes decimal text, so 7 reads
// as "7". It covers the signed range only, and the rows beyond it call unsignedInteger themselves.
PropertyListValue integer(std::int64_t value) {
  return PropertyListValue::integer(value);
}
PropertyListValue text(std::string value) {
  return PropertyListValue::string(std::move(value));
}
// As a state, 2.5 reads as the text "2.5", although the same value is refused as a leave.
PropertyListValue real(double value) {
  return PropertyListValue::real(value);
}
// A boolean is a kind of its own and does not pass for a number or a text: true is neither a leave
// of 1 nor a state.
PropertyListValue boolean(bool value) {
  return PropertyListValue::boolean(value);
}
PropertyListValue date() {
  return PropertyListValue::date(now);
}
PropertyListValue data() {
  return PropertyListValue::data({0x31, 0x32});
}
// The element 12 would be a valid leave on its own, so the rows using this show that a value is
// not taken out of its container.
PropertyListValue array() {
  return PropertyListValue::array({integer(12)});
}
PropertyListValue dictionary() {
  return PropertyListValue::dictionary({{"days", integer(12)}});
}

// Stores this key and no other, so the value alone decides whether the user counts as signed in.
Arrangement leave(PropertyListValue value) {
  return testing::stored({{"widget_leave", std::move(value)}});
}
// The counterpart for the state: with no leave in the store, an unusable state gives the
// signed-out entry.
Arrangement state(PropertyListValue value) {
  return testing::stored({{"widget_att_state", std::move(value)}});
}

// The largest accepted leave, 2^63 - 1. The rows with 2^63, as a real and as an unsigned integer,
// lie one above it and must come out absent, not wrapped or clamped.
constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();

// Whether the store cannot be opened, has no file, is empty or cannot be parsed, the reader gives
// the same entry, so callers need no separate error path. ByLabel builds the test names from the
// row labels.
INSTANTIATE_TEST_SUITE_P(
    Opening, LoadEntryTest,
    ::testing::Values(
        Row{"no container: the store cannot be opened", testing::noContainer(), signedOutEntry},
        Row{"container without a store file", testing::containerWithoutStore(), signedOutEntry},
        Row{"empty store", testing::stored({}), signedOutEntry},
        Row{"only keys of others", testing::stored({{"widget_other", integer(3)}}), signedOutEntry},
        Row{"zero-byte file", testing::storeBytes(""), signedOutEntry},
        Row{"corrupt file", testing::storeBytes("bplist00\x01\x02 not a property list"),
            signedOutEntry}),
    testing_support::ByLabel{});

// "widget_leave" alone: an integer keeps the user signed in, anything else leaves no value at all.
INSTANTIATE_TEST_SUITE_P(
    LeaveKinds, LoadEntryTest,
    ::testing::Values(
        Row{"integer", leave(integer(12)), {12, "none", std::nullopt, false}},
        Row{"zero is a value", leave(integer(0)), {0, "none", std::nullopt, false}},
        Row{"negative passes through", leave(integer(-3)), {-3, "none", std::nullopt, false}},
        Row{"largest int64", leave(integer(int64Max)), {int64Max, "none", std::nullopt, false}},
        Row{"smallest int64", leave(integer(int64Min)), {int64Min, "none", std::nullopt, false}},
        Row{"whole real", leave(real(3.0)), {3, "none", std::nullopt, false}},
        Row{"negative zero real", leave(real(-0.0)), {0, "none", std::nullopt, false}},
        Row{"fraction", leave(real(2.5)), signedOutEntry},
        Row{"real 2^63 does not fit", leave(real(9223372036854775808.0)), signedOutEntry},
        Row{"integer 2^63 does not fit",
            leave(PropertyListValue::unsignedInteger(std::uint64_t{1} << 63)), signedOutEntry},
        Row{"integer 2^64-1 is not -1",
            leave(PropertyListValue::unsignedInteger(std::numeric_limits<std::uint64_t>::max())),
            signedOutEntry},
        Row{"text of digits", leave(text("12")), signedOutEntry},
        Row{"boolean", leave(boolean(true)), signedOutEntry},
        Row{"date", leave(date()), signedOutEntry}, Row{"data", leave(data()), signedOutEntry},
        Row{"array", leave(array()), signedOutEntry},
        Row{"dictionary", leave(dictionary()), signedOutEntry}),
    testing_support::ByLabel{});

// "widget_att_state" alone: any text (the store's text read turns numbers into text) signs in.
INSTANTIATE_TEST_SUITE_P(
    StateKinds, LoadEntryTest,
    ::testing::Values(
        Row{"in", state(text("in")), {std::nullopt, "in", std::nullopt, false}},
        Row{"empty text is not none", state(text("")), {std::nullopt, "", std::nullopt, false}},
        Row{"unknown word kept as is",
            state(text(" In")),
            {std::nullopt, " In", std::nullopt, false}},
        Row{"Arabic text", state(text("حاضر")), {std::nullopt, "حاضر", std::nullopt, false}},
        Row{"integer as decimal text", state(integer(7)), {std::nullopt, "7", std::nullopt, false}},
        Row{"real as decimal text", state(real(2.5)), {std::nullopt, "2.5", std::nullopt, false}},
        Row{"boolean is no text", state(boolean(true)), signedOutEntry},
        Row{"date is no text", state(date()), signedOutEntry},
        Row{"data is no text", state(data()), signedOutEntry},
        Row{"array is no text", state(array()), signedOutEntry},
        Row{"dictionary is no text", state(dictionary()), signedOutEntry}),
    testing_support::ByLabel{});

// The signed-out rule takes both keys together; the time plays no part in it.
INSTANTIATE_TEST_SUITE_P(
    SignedOutRule, LoadEntryTest,
    ::testing::Values(
        Row{"both present",
            testing::stored({{"widget_leave", integer(5)}, {"widget_att_state", text("done")}}),
            {5, "done", std::nullopt, false}},
        Row{"text leave with a state",
            testing::stored({{"widget_leave", text("12")}, {"widget_att_state", text("in")}}),
            {std::nullopt, "in", std::nullopt, false}},
        Row{"fraction leave with a state",
            testing::stored({{"widget_leave", real(2.5)}, {"widget_att_state", text("done")}}),
            {std::nullopt, "done", std::nullopt, false}},
        Row{"boolean state with a leave",
            testing::stored({{"widget_leave", integer(5)}, {"widget_att_state", boolean(true)}}),
            {5, "none", std::nullopt, false}},
        Row{"time alone does not sign in",
            testing::stored({{"widget_att_time", text("08:02")}}),
            {std::nullopt, "none", "08:02", true}},
        Row{"unusable leave and state with a time",
            testing::stored({{"widget_leave", real(2.5)},
                             {"widget_att_state", data()},
                             {"widget_att_time", text("08:02")}}),
            {std::nullopt, "none", "08:02", true}}),
    testing_support::ByLabel{});

// "widget_att_time" is copied whatever the state.
INSTANTIATE_TEST_SUITE_P(
    TimeKinds, LoadEntryTest,
    ::testing::Values(
        Row{"with state done",
            testing::stored({{"widget_att_state", text("done")},
                             {"widget_att_time", text("08:02")}}),
            {std::nullopt, "done", "08:02", false}},
        Row{"with a leave and no state",
            testing::stored({{"widget_leave", integer(5)}, {"widget_att_time", text("17:45")}}),
            {5, "none", "17:45", false}},
        Row{"verbatim, never parsed",
            testing::stored({{"widget_att_state", text("in")},
                             {"widget_att_time", text("٨:٠٢ ص")}}),
            {std::nullopt, "in", "٨:٠٢ ص", false}},
        Row{"empty text",
            testing::stored({{"widget_att_state", text("in")}, {"widget_att_time", text("")}}),
            {std::nullopt, "in", "", false}},
        Row{"integer as decimal text",
            testing::stored({{"widget_att_state", text("in")}, {"widget_att_time", integer(8)}}),
            {std::nullopt, "in", "8", false}},
        Row{"boolean is no text",
            testing::stored({{"widget_att_state", text("in")},
                             {"widget_att_time", boolean(false)}}),
            {std::nullopt, "in", std::nullopt, false}},
        Row{"date is no text",
            testing::stored({{"widget_att_state", text("in")}, {"widget_att_time", date()}}),
            {std::nullopt, "in", std::nullopt, false}}),
    testing_support::ByLabel{});

// Files as another writer makes them: plistlib's binary and XML output, and hand-written XML.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadEntryTest,
    ::testing::Values(Row{"binary, at work",
                          testing::fixture("at_work.binary.plist"),
                          {12, "in", "08:02", false}},
                      Row{"XML, day done with a negative leave",
                          testing::fixture("day_done_negative_leave.xml.plist"),
                          {-2, "done", "16:30", false}},
                      Row{"binary, whole real leave and integer time",
                          testing::fixture("whole_real_leave.binary.plist"),
                          {3, "", "8", false}},
                      Row{"binary, every key of the wrong kind",
                          testing::fixture("wrong_kinds.binary.plist"), signedOutEntry},
                      Row{"hand-written XML",
                          testing::storeBytes(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>widget_leave</key>
	<string>12</string>
	<key>widget_att_time</key>
	<string>08:02</string>
</dict>
</plist>
)"),
                          {std::nullopt, "none", "08:02", true}}),
    testing_support::ByLabel{});

// Unlike the table-driven fixture, this one fixes no clock in SetUp, because its tests choose
// their own instants or need none. TearDown unfixes in both cases, so unfix must also work on a
// clock that was not fixed.
class LoadEntryOverTime : public ::testing::Test {
 protected:
  void TearDown() override { foundation::Clock::unfix(); }
  SharedStore store;
};

TEST_F(LoadEntryOverTime, ReadsTheStoreAfreshAndIsDatedAtEachCall) {
  store.write({{"widget_leave", integer(12)}, {"widget_att_state", text("in")}});
  foundation::Clock::fix(foundation::Date(now));
  const TovalEntry first = loadEntry();

  // This write has no leave, and the second entry is expected without one. The write therefore has
  // to replace the former contents; merged with them, the 12 would still be there.
  store.write({{"widget_att_state", text("done")}, {"widget_att_time", text("16:30")}});
  foundation::Clock::fix(foundation::Date(now + 60));
  const TovalEntry second = loadEntry();

  // Removes the container itself while the program runs. A reader that kept the earlier values in
  // memory would still answer "done" in place of the signed-out entry.
  std::filesystem::remove_all(store.container());
  foundation::Clock::fix(foundation::Date(now + 120));
  const TovalEntry third = loadEntry();

  // The entries are compared only after the store has been rewritten and deleted, so they must
  // hold their values themselves. The dates, 60 seconds apart, show that each call asks the clock
  // anew.
  EXPECT_EQ(first, dated({12, "in", std::nullopt, false}));
  EXPECT_EQ(second, (TovalEntry{foundation::Date(now + 60), std::nullopt, "done", "16:30", false}));
  EXPECT_EQ(third,
            (TovalEntry{foundation::Date(now + 120), std::nullopt, "none", std::nullopt, true}));
}

// Returns the file's bytes, or nothing if it cannot be opened, which keeps a vanished file
// distinct from an empty one. Binary mode prevents line-end translation, so the comparison is byte
// for byte.
std::optional<std::string> contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(LoadEntryOverTime, LeavesTheStoreAsItFoundIt) {
  // Creates the container without a store, so the preferences folder checked below could only come
  // from the read.
  store.createContainer();
  loadEntry();
  EXPECT_FALSE(std::filesystem::exists(store.storePath().parent_path()))
      << "reading created the preferences folder";

  const std::string corrupt = "bplist00 left half-written";
  // Bytes that do not parse are the case where a reader might be tempted to repair, replace or
  // move the file. The contents must come back unchanged.
  store.writeBytes(corrupt);
  loadEntry();
  EXPECT_EQ(contents(store.storePath()), corrupt);
  // Counts the folder's entries by walking the iterator to its end. Exactly one is allowed, the
  // store itself, so a temporary, lock or backup file would fail the test.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(store.storePath().parent_path()),
                          std::filesystem::directory_iterator()),
            1)
      << "reading left another file beside the store";
}

}  // namespace
}  // namespace toval
