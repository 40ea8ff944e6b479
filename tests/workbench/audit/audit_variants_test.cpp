// The audit's grids and its budget's sample: how many, which corners, and how evenly the rest
// falls over every axis.

#include "workbench/audit/audit_variants.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "shell/toval_widgets_bundle.hpp"

namespace host {
namespace {

// Checks how the audit numbers its variants and how a budget picks some of them. The default axes
// of the bundle's widgets give a list of spaces, and a variant is a key made of a space number and
// an index in that space; coordinates() and indexOf() turn the index into one position per axis
// and back. The last two tests sample keys, first to check the size and the corners, then to check
// that the remainder is spread evenly. The descriptions are built once and shared.
const std::vector<widgetkit::WidgetDescription>& widgets() {
  static const auto all = toval::TovalWidgetsBundle{}.body().descriptions();
  return all;
}

// Every axis position of every sampled variant, counted per space and axis.
using Counts = std::map<std::tuple<std::uint32_t, std::size_t, std::size_t>, std::size_t>;

// Each key adds one on every axis of its space, so the counts along an axis add up to the number
// of keys from that space. A value that was never sampled has no entry, and a reader must take it
// as zero.
Counts countValues(const std::vector<VariantSpace>& spaces, const std::vector<VariantKey>& keys) {
  Counts counts;
  for (const VariantKey& key : keys) {
    const std::vector<std::size_t> at = spaces[key.space()].coordinates(key.index());
    for (std::size_t a = 0; a < at.size(); ++a) ++counts[{key.space(), a, at[a]}];
  }
  return counts;
}

TEST(AuditVariantsTest, TheGridOrdersVariantsByItsAxesTheFirstMostSignificant) {
  const std::vector<VariantSpace> spaces = variantSpaces(defaultAuditAxes(widgets()));
  ASSERT_EQ(spaces.size(), 7u);
  for (const VariantSpace& space : spaces) {
    SCOPED_TRACE(space.presentation);
    ASSERT_EQ(space.axes.front().kind, AxisKind::textSize);
    ASSERT_EQ(space.axes[1].kind, AxisKind::locale);
    // Both ends, the second index and one inside must survive the way to coordinates and back. The
    // space must not be empty, or size() - 1 would wrap round.
    for (const std::uint64_t index :
         {std::uint64_t{0}, std::uint64_t{1}, space.size() / 3, space.size() - 1}) {
      EXPECT_EQ(space.indexOf(space.coordinates(index)), index);
    }
    // One step on the first axis outweighs every later axis at its last value.
    std::vector<std::size_t> first(space.axes.size(), 0), rest(space.axes.size());
    first[0] = 1;
    // The first axis stays at 0 in rest. With axes of 12, 3 and 8 values, rest is 0, 2, 7 at index
    // 2 × 8 + 7 = 23, and first is 1, 0, 0 at index 24.
    for (std::size_t a = 1; a < space.axes.size(); ++a) rest[a] = space.axes[a].values.size() - 1;
    EXPECT_LT(space.indexOf(rest), space.indexOf(first));
  }
}

TEST(AuditVariantsTest, TheDynamicIslandIsSearchedOnlyOnDevicesThatHaveOne) {
  const AuditAxes axes = defaultAuditAxes(widgets());
  for (const VariantSpace& space : variantSpaces(axes)) {
    const AuditPresentation& presentation = axes.presentations[space.presentation];
    const auto devices = std::find_if(space.axes.begin(), space.axes.end(), [](const SpaceAxis& a) {
      return a.kind == AxisKind::device;
    });
    ASSERT_NE(devices, space.axes.end());
    const bool island =
        !presentation.isHome() && presentation.activity != ActivityPresentation::lockScreen;
    EXPECT_EQ(devices->values.size(), island ? 2u : 3u) << presentation.name();
    // The axis holds positions in axes.devices, so the spaces must have been built from this same
    // axes object.
    for (const std::size_t d : devices->values) {
      EXPECT_TRUE(!island || axes.devices[d]->dynamicIsland.has_value()) << presentation.name();
    }
  }
}

TEST(AuditVariantsTest, ABudgetIsSpentExactlyWithTheCornersFirst) {
  const std::vector<VariantSpace> spaces = variantSpaces(defaultAuditAxes(widgets()));
  const std::uint64_t total = totalVariants(spaces);
  std::uint64_t cornerCount = 0;
  std::set<VariantKey> corners;
  for (std::uint32_t s = 0; s < spaces.size(); ++s) {
    for (const std::uint64_t index : spaces[s].corners()) corners.insert({s, index});
  }
  cornerCount = corners.size();
  struct Case {
    const char* label;
    std::uint64_t budget;
  };
  const std::vector<Case> cases = {
      {"one", 1},
      {"one a space", spaces.size()},
      {"half the corners", cornerCount / 2},
      {"the corners", cornerCount},
      {"one more than the corners", cornerCount + 1},
      {"a tenth of the space", total / 10},
      {"all but one", total - 1},
      {"the space", total},
      {"more than the space", total * 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<VariantKey> sample = sampleVariants(spaces, c.budget);
    EXPECT_EQ(sample.size(), std::min(c.budget, total));
    EXPECT_TRUE(std::is_sorted(sample.begin(), sample.end()));
    EXPECT_EQ(std::set<VariantKey>(sample.begin(), sample.end()).size(), sample.size());
    const std::size_t cornersIn = std::count_if(
        sample.begin(), sample.end(), [&](const VariantKey& k) { return corners.contains(k); });
    // Below the corner count this makes the whole sample corners; from that count on it makes the
    // sample hold every corner.
    EXPECT_EQ(cornersIn, std::min<std::uint64_t>(c.budget, cornerCount));
    if (c.budget >= spaces.size()) {
      // Each space's smallest and largest case, whatever the budget.
      for (std::uint32_t s = 0; s < spaces.size(); ++s) {
        const bool smallest = std::binary_search(sample.begin(), sample.end(), VariantKey{s, 0});
        EXPECT_TRUE(smallest) << "space " << s;
        // The largest case takes a second key in every space, so a budget of one a space is held
        // to the smallest case alone.
        if (c.budget >= 2 * spaces.size()) {
          EXPECT_TRUE(
              std::binary_search(sample.begin(), sample.end(), VariantKey{s, spaces[s].size() - 1}))
              << "space " << s;
        }
      }
    }
  }
}

TEST(AuditVariantsTest, TheRestOfABudgetFallsEvenlyOnEveryValueOfEveryAxis) {
  // A grid where a stride through the enumeration would alias: 12 × 3 × 8 × 7 × 3 × 2 × 2.
  const AuditAxes axes = defaultAuditAxes(widgets());
  const std::vector<VariantSpace> all = variantSpaces(axes);
  const std::vector<VariantSpace> spaces{all.front()};
  const std::uint64_t total = spaces.front().size();
  const VariantSpace& space = spaces.front();
  const std::vector<std::uint64_t> corners = space.corners();
  std::vector<VariantKey> sample;
  for (const VariantKey& key : sampleVariants(spaces, total / 8)) {
    // Corners are picked ahead of the spread and would distort the counts, so only the other keys
    // are measured.
    if (!std::binary_search(corners.begin(), corners.end(), key.index())) sample.push_back(key);
  }
  const Counts counts = countValues(spaces, sample);
  for (std::size_t a = 0; a < space.axes.size(); ++a) {
    const std::size_t values = space.axes[a].values.size();
    // The grid has 24192 variants and the budget is 3024, so each value of the 12-value axis
    // should be seen about 252 times, less its share of the corners. Taking each eighth index
    // would instead hold both last axes at one value, as 8 is a multiple of 2 × 2.
    const double expected = static_cast<double>(sample.size()) / static_cast<double>(values);
    for (std::size_t v = 0; v < values; ++v) {
      const auto found = counts.find({0, a, v});
      const double seen = found == counts.end() ? 0 : static_cast<double>(found->second);
      EXPECT_NEAR(seen / expected, 1.0, 0.2) << "axis " << a << " value " << v;
    }
  }
}

}  // namespace
}  // namespace host
