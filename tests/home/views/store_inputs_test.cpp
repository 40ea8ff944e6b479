// The stored values the home widget declares for tools that search its inputs: written to a
// store as a tool writes them, each value of an axis shows something the others do not, in the
// order the axis promises.

#include "home/views/store_inputs.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "home/data/attendance_line.hpp"
#include "home/data/load_entry.hpp"
#include "home/views/leave_numbers.hpp"
#include "platform/foundation/unicode.hpp"
#include "platform/ui/string_table.hpp"
#include "tests/home/data/shared_store.hpp"

namespace toval {
namespace {

// The entry loadEntry reads from a store holding `values` (one per axis, by position).
TovalEntry entryOf(const widgetkit::StoreInputs& inputs, const std::vector<std::size_t>& at) {
  const testing::SharedStore store;
  store.createContainer();
  foundation::PropertyListValue::Dictionary written;
  for (std::size_t a = 0; a < inputs.axes.size(); ++a) {
    for (const auto& [key, value] : inputs.axes[a].values[at[a]].entries) {
      if (value) written.emplace(key, *value);
    }
  }
  if (!written.empty()) store.write(written);
  return loadEntry();
}

std::size_t characters(const std::string& text) {
  std::size_t count = 0;
  foundation::forEachCodePoint(text, [&](char32_t) { ++count; });
  return count;
}

TEST(StoreInputsTest, EachAttendanceValueShowsWhatNoOtherShows) {
  const widgetkit::StoreInputs inputs = storeInputs();
  EXPECT_EQ(inputs.suiteName, storeSuiteName);
  ASSERT_EQ(inputs.axes.size(), 2u);
  ASSERT_EQ(inputs.axes[0].name, "attendance");
  // With a balance and without one: no state and "none" differ only in the second, where no
  // state leaves the user signed out.
  std::set<std::tuple<std::string, std::string, bool>> shown;
  for (std::size_t v = 0; v < inputs.axes[0].values.size(); ++v) {
    SCOPED_TRACE(inputs.axes[0].values[v].name);
    const TovalEntry withBalance = entryOf(inputs, {v, 1});
    const TovalEntry without = entryOf(inputs, {v, 0});
    EXPECT_FALSE(withBalance.signedOut);
    EXPECT_TRUE(
        shown
            .insert({ui::localized(attendanceLine(withBalance).text, nullptr),
                     ui::localized(attendanceLine(without).text, nullptr), without.signedOut})
            .second);
  }
}

TEST(StoreInputsTest, EachBalanceValueShowsItsOwnTextNoNarrowerThanTheOneBefore) {
  const widgetkit::StoreInputs inputs = storeInputs();
  ASSERT_EQ(inputs.axes[1].name, "leave");
  std::set<std::string> shown;
  std::size_t before = 0;
  for (std::size_t v = 0; v < inputs.axes[1].values.size(); ++v) {
    SCOPED_TRACE(inputs.axes[1].values[v].name);
    const TovalEntry entry = entryOf(inputs, {1, v});
    const std::string text = leaveBalanceText(entry.leaveRemaining, entry.signedOut);
    EXPECT_TRUE(shown.insert(text).second) << text;
    EXPECT_GE(characters(text), before) << text;
    before = characters(text);
  }
  // The widest is every digit of the lowest balance a store can hold, and its sign.
  EXPECT_EQ(before, 20u);
}

TEST(StoreInputsTest, TheFirstValueOfEveryAxisTogetherIsASignedOutUser) {
  const widgetkit::StoreInputs inputs = storeInputs();
  EXPECT_TRUE(entryOf(inputs, std::vector<std::size_t>(inputs.axes.size(), 0)).signedOut);
}

}  // namespace
}  // namespace toval
