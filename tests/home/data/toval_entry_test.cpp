/*
 * Checks the sample entry and the field list handed to the host. The two comparisons take the
 * whole entry and the whole list, so a changed value, order or count fails. Only the sample is
 * dated by the clock, so only that test fixes it; the field rows carry their own dates.
 */
#include "home/data/toval_entry.hpp"

#include <gtest/gtest.h>

#include "platform/foundation/clock.hpp"
#include "platform/widgetkit/timeline_entry.hpp"

namespace toval {
namespace {

class TovalEntryTest : public ::testing::Test {
 protected:
  // Undoes Clock::fix after each test so that a fixed time cannot leak into the next; gtest runs
  // this even when the body has failed.
  void TearDown() override { foundation::Clock::unfix(); }
};

TEST_F(TovalEntryTest, SampleIsFixedButDatedNow) {
  for (const double now : {0.0, 756'000'000.0, -1.5}) {
    SCOPED_TRACE(now);
    foundation::Clock::fix(foundation::Date(now));
    EXPECT_EQ(sampleEntry(), (TovalEntry{foundation::Date(now), 18, "in", "08:02", false}));
  }
}

TEST_F(TovalEntryTest, HostSeesEveryFieldInOrderWithAbsentOnesAsNull) {
  using widgetkit::EntryField;
  struct Row {
    const char* label;
    TovalEntry entry;
    std::vector<EntryField> fields;
  };
  // An absent balance or time keeps its place as nullptr, so both rows list five fields.
  const Row rows[] = {
      {"every field present",
       {foundation::Date(60), -2, "in", "08:02", false},
       {{"date", foundation::Date(60)},
        {"leaveRemaining", std::int64_t{-2}},
        {"attState", std::string("in")},
        {"attTime", std::string("08:02")},
        {"signedOut", false}}},
      {"signed out",
       {foundation::Date(60), std::nullopt, "none", std::nullopt, true},
       {{"date", foundation::Date(60)},
        {"leaveRemaining", nullptr},
        {"attState", std::string("none")},
        {"attTime", nullptr},
        {"signedOut", true}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(widgetkit::fieldsOf(row.entry), row.fields);
  }
}

}  // namespace
}  // namespace toval
