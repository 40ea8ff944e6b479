/*
 * Checks how a StaticConfiguration becomes a StaticWidgetDescription, whose placeholder, snapshot
 * and timeline can be called without knowing the provider's entry type. Most tests set fields on a
 * ProbeProvider, let the configuration convert to the description, then call the erased functions
 * and compare dates, fields and rendered text with what was set. The last two tests have the
 * provider misuse its completion and expect the process to die with a message naming the widget
 * and the request.
 */
#include "platform/widgetkit/static_configuration.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tests/platform/widgetkit/probe.hpp"

namespace widgetkit {
namespace {

using testing::CompletionUse;
using testing::probeContent;
using testing::ProbeEntry;
using testing::ProbeProvider;
using testing::shownText;

// Leaves the third member empty, which the erased fields report as a null label unless a test sets
// one.
ProbeEntry entry(double date, std::int64_t count) {
  return {foundation::Date(date), count, {}};
}

// The return type triggers the conversion from configuration to description. The provider is taken
// by value, so a test must set its fields before this call.
StaticWidgetDescription describe(ProbeProvider provider) {
  return StaticConfiguration("Probe", std::move(provider), probeContent);
}

TEST(StaticConfiguration, ModifiersReturnNewValuesAndLeaveTheOriginal) {
  const StaticConfiguration base("Probe", ProbeProvider{}, probeContent);
  const auto named = base.configurationDisplayName("اسم");
  const auto described = named.description("وصف");
  const auto sized = described.supportedFamilies({WidgetFamily::systemMedium});

  // Converted only after all three modifiers have run, so a modifier that wrote through to its
  // receiver would show up in these checks.
  const StaticWidgetDescription before = base;
  EXPECT_EQ(before.kind, "Probe");
  EXPECT_EQ(before.displayName, std::nullopt);
  EXPECT_EQ(before.description, std::nullopt);
  EXPECT_EQ(before.supportedFamilies,
            (std::vector{WidgetFamily::systemSmall, WidgetFamily::systemMedium,
                         WidgetFamily::systemLarge, WidgetFamily::systemExtraLarge}));

  const StaticWidgetDescription afterName = named;
  EXPECT_EQ(afterName.displayName, ui::LocalizedStringKey("اسم"));
  EXPECT_EQ(afterName.description, std::nullopt);

  // `sized` is the end of the chain, so it also shows that each modifier carries over what the
  // earlier ones set.
  const StaticWidgetDescription after = sized;
  EXPECT_EQ(after.kind, "Probe");
  EXPECT_EQ(after.displayName, ui::LocalizedStringKey("اسم"));
  EXPECT_EQ(after.description, ui::LocalizedStringKey("وصف"));
  EXPECT_EQ(after.supportedFamilies, std::vector{WidgetFamily::systemMedium});
}

TEST(StaticConfiguration, ListedFamiliesKeepTheirOrder) {
  const StaticWidgetDescription widget =
      StaticConfiguration("Probe", ProbeProvider{}, probeContent)
          .supportedFamilies({WidgetFamily::systemMedium, WidgetFamily::systemSmall});
  // Vector equality compares positions. Medium before small is the reverse of the default list, so
  // sorting the families or filtering the defaults would fail here.
  EXPECT_EQ(widget.supportedFamilies,
            (std::vector{WidgetFamily::systemMedium, WidgetFamily::systemSmall}));
}

TEST(StaticConfiguration, ErasedRequestsAnswerWithTheProvidersEntries) {
  ProbeProvider provider;
  provider.placeholderEntry = entry(1, 10);
  provider.snapshotEntry = entry(2, 20);
  provider.previewEntry = entry(3, 30);
  const StaticWidgetDescription widget = describe(provider);

  struct Row {
    const char* label;
    // The snapshot function fills two rows, which differ only in the context they pass.
    std::function<ErasedEntry(const TimelineProviderContext&)> request;
    bool isPreview;
    double date;
    std::int64_t count;
  };
  const Row rows[] = {
      {"placeholder", widget.placeholder, false, 1, 10},
      {"snapshot", widget.snapshot, false, 2, 20},
      {"preview snapshot", widget.snapshot, true, 3, 30},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    TimelineProviderContext context;
    // With the flag set, snapshot has to answer with previewEntry, 30 instead of 20, so the
    // context must get through the erasure.
    context.isPreview = row.isPreview;
    const ErasedEntry erased = row.request(context);
    EXPECT_EQ(erased.date, foundation::Date(row.date));
    // The order date, count, label matters: later tests pick fields by index, 1 for the count and
    // 2 for the label.
    EXPECT_EQ(erased.fields,
              (std::vector<EntryField>{
                  {"date", foundation::Date(row.date)}, {"count", row.count}, {"label", nullptr}}));
    EXPECT_EQ(shownText(erased.view()), std::to_string(row.count));
  }
}

TEST(StaticConfiguration, ErasedTimelineKeepsOrderValuesAndPolicy) {
  ProbeProvider provider;
  // Out of date order on purpose: the host, not the erasure, decides what to do with dates.
  provider.timelineEntries = {entry(300, 3), entry(100, 1), entry(200, 2)};
  // Labels the entry dated 100. It must still be at index 1 afterwards; sorting by date would move
  // it to index 0.
  provider.timelineEntries[1].label = "middle";
  provider.policy = TimelineReloadPolicy::after(foundation::Date(3900));

  const ErasedTimeline timeline = describe(provider).timeline({});
  EXPECT_EQ(timeline.policy, TimelineReloadPolicy::after(foundation::Date(3900)));
  // Stops the test on a wrong size, because the loop below indexes three entries without checking.
  ASSERT_EQ(timeline.entries.size(), 3u);
  const std::int64_t counts[] = {3, 1, 2};
  const double dates[] = {300, 100, 200};
  for (std::size_t index = 0; index < 3; ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(timeline.entries[index].date, foundation::Date(dates[index]));
    EXPECT_EQ(timeline.entries[index].fields[1], (EntryField{"count", counts[index]}));
    EXPECT_EQ(shownText(timeline.entries[index].view()), std::to_string(counts[index]));
  }
  EXPECT_EQ(timeline.entries[1].fields[2], (EntryField{"label", std::string("middle")}));
}

TEST(StaticConfiguration, EachRenderGetsItsOwnCopyOfTheEntry) {
  // A content function that consumes its entry must not change what the next render sees.
  const auto consuming = [](ProbeEntry&& consumed) {
    consumed.count *= 2;
    return ui::Text::verbatim(std::to_string(consumed.count));
  };
  ProbeProvider provider;
  provider.placeholderEntry = entry(0, 21);
  const StaticWidgetDescription widget = StaticConfiguration("Probe", provider, consuming);
  const ErasedEntry erased = widget.placeholder({});
  EXPECT_EQ(shownText(erased.view()), "42");
  // Rendering doubles 21 to 42. If both renders shared one entry, this second one would show 84.
  EXPECT_EQ(shownText(erased.view()), "42");
  // The fields still hold the provider's 21, untouched by the doubling inside the content
  // function.
  EXPECT_EQ(erased.fields[1], (EntryField{"count", std::int64_t{21}}));
}

class CompletionMisuse : public ::testing::Test {
 protected:
  // In this style each death check starts the test binary again and runs the test from its
  // beginning up to that check, so the setup before a check must be repeatable.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(CompletionMisuse, IsABrokenInvariantNamingTheWidgetAndOperation) {
  struct Row {
    CompletionUse use;
    bool timeline;
    // A regular expression, not plain text, hence the escaped parentheses around the method's
    // argument labels.
    const char* message;
  };
  const Row rows[] = {
      {CompletionUse::never, false,
       "\"Probe\": getSnapshot\\(in:completion:\\) returned without calling its completion"},
      {CompletionUse::twice, false,
       "\"Probe\": getSnapshot\\(in:completion:\\) called its completion a second time"},
      {CompletionUse::never, true,
       "\"Probe\": getTimeline\\(in:completion:\\) returned without calling its completion"},
      {CompletionUse::twice, true,
       "\"Probe\": getTimeline\\(in:completion:\\) called its completion a second time"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    ProbeProvider provider;
    provider.use = row.use;
    const StaticWidgetDescription widget = describe(provider);
    if (row.timeline) {
      // The fatal call runs in a child process, so the loop survives it and goes on to the next
      // row.
      EXPECT_DEATH(widget.timeline({}), row.message);
    } else {
      EXPECT_DEATH(widget.snapshot({}), row.message);
    }
  }
}

TEST_F(CompletionMisuse, ACallAfterTheRequestReturnedIsCaughtToo) {
  ProbeProvider provider;
  provider.use = CompletionUse::answeredAndKept;
  provider.snapshotEntry = entry(5, 5);
  const StaticWidgetDescription widget = describe(provider);
  // This request has to come first: it is answered normally and leaves the completion in
  // ProbeProvider::kept for the next check to call.
  EXPECT_EQ(widget.snapshot({}).date, foundation::Date(5));
  EXPECT_DEATH(ProbeProvider::kept(),
               "\"Probe\": getSnapshot\\(in:completion:\\) called its completion after it had "
               "returned");
  // `kept` is static and the death happened in a child, so this process still holds the completion
  // until it is cleared here.
  ProbeProvider::kept = nullptr;
}

}  // namespace
}  // namespace widgetkit
