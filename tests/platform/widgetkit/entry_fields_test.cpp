/*
 * Checks that an entry type's declared field list decides what fieldsOf reports: the names, their
 * order and the value of each member. Static assertions settle at compile time which types count
 * as a TimelineEntry, and the two tests then read one entry type with its optionals filled and
 * with them empty.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/date.hpp"
#include "platform/widgetkit/timeline_entry.hpp"

namespace widgetkit {
namespace {

// Every kind a host can show, listed in an order other than the members' own.
struct EveryKind {
  foundation::Date date{0};
  bool flag = false;
  std::int64_t whole = 0;
  double real = 0;
  std::string text;
  // The optional members take the last five places in the field list below, and the absent-value
  // test relies on that position.
  std::optional<foundation::Date> maybeDate;
  std::optional<bool> maybeFlag;
  std::optional<std::int64_t> maybeWhole;
  std::optional<double> maybeReal;
  std::optional<std::string> maybeText;

  // Text comes before date here but after it among the members, so a report in member order would
  // fail the test. The list has to follow the members, since its initializer can name only those
  // already declared.
  static constexpr auto fields = entryFields(
      field("text", &EveryKind::text), field("date", &EveryKind::date),
      field("flag", &EveryKind::flag), field("whole", &EveryKind::whole),
      field("real", &EveryKind::real), field("maybeDate", &EveryKind::maybeDate),
      field("maybeFlag", &EveryKind::maybeFlag), field("maybeWhole", &EveryKind::maybeWhole),
      field("maybeReal", &EveryKind::maybeReal), field("maybeText", &EveryKind::maybeText));
};

static_assert(TimelineEntry<EveryKind>);

// Has a field list but no date; NoFields below is the reverse. Each lacks one requirement, so each
// assertion tests that one alone.
struct NoDate {
  std::int64_t count = 0;
  [[maybe_unused]] static constexpr auto fields = entryFields(field("count", &NoDate::count));
};
struct NoFields {
  foundation::Date date{0};
};
static_assert(!TimelineEntry<NoDate>);
static_assert(!TimelineEntry<NoFields>);

TEST(EntryFields, ReportsEveryKindInListedOrder) {
  // Aggregate initialization follows the order of the members, not that of the field list, so the
  // date comes first here.
  const EveryKind entry{foundation::Date(10), true,  -7, 2.5,  "in",
                        foundation::Date(20), false, 0,  -0.5, ""};
  const std::vector<EntryField> expected = {
      {"text", std::string("in")},
      {"date", foundation::Date(10)},
      {"flag", true},
      {"whole", std::int64_t{-7}},
      {"real", 2.5},
      {"maybeDate", foundation::Date(20)},
      // Present values that look empty stay values: false, 0 and "" are not null.
      {"maybeFlag", false},
      {"maybeWhole", std::int64_t{0}},
      {"maybeReal", -0.5},
      {"maybeText", std::string()},
  };
  EXPECT_EQ(fieldsOf(entry), expected);
}

TEST(EntryFields, AbsentOptionalsAreNull) {
  const EveryKind entry{foundation::Date(10), false, 1, 0, "x", {}, {}, {}, {}, {}};
  const auto fields = fieldsOf(entry);
  // Stops the test on a wrong count; with five fields or fewer the loop below would check nothing
  // and pass.
  ASSERT_EQ(fields.size(), 10u);
  // Indexes 0 to 4 are the plain members, which always have a value; 5 to 9 are the optionals.
  for (std::size_t index = 5; index < fields.size(); ++index) {
    SCOPED_TRACE(fields[index].name);
    EXPECT_TRUE(std::holds_alternative<std::nullptr_t>(fields[index].value));
  }
}

}  // namespace
}  // namespace widgetkit
