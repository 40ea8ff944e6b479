/*
 * Asks a provider for its placeholder, snapshot and timeline while the shared store is in one of
 * three states, and compares whole entries with fixed ones. The clock is fixed before each test,
 * since entries carry the time of asking. The store must be arranged first and stay in scope while
 * the provider is asked, because its destructor resets the containers root and deletes the files.
 * Requests that answer through a completion go through one helper, which also checks how the
 * completion was called.
 */
#include "home/data/toval_provider.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/foundation/clock.hpp"
#include "tests/home/data/shared_store.hpp"

namespace toval {
namespace {

using foundation::PropertyListValue;
using widgetkit::Timeline;
using widgetkit::TimelineProviderContext;
using widgetkit::TimelineReloadPolicy;

// The expected dates and reload times are built from this value, which SetUp gives to the clock.
constexpr double now = 756'000'000;

// The sample and the stored entry differ in balance, state and time, so an entry taken from the
// wrong source cannot pass for the right one.
const TovalEntry sample{foundation::Date(now), 18, "in", "08:02", false};
const TovalEntry stored{foundation::Date(now), 3, "done", "16:30", false};
// Expected both for a container without a store and for no container at all.
const TovalEntry signedOut{foundation::Date(now), std::nullopt, "none", std::nullopt, true};

// How the store stands when the host asks.
enum class Store { holdsData, empty, unopenable };

class TovalProviderTest : public ::testing::Test {
 protected:
  void SetUp() override { foundation::Clock::fix(foundation::Date(now)); }
  void TearDown() override { foundation::Clock::unfix(); }

  static void arrange(const testing::SharedStore& store, Store state) {
    switch (state) {
      case Store::holdsData:
        // These three values must match the constant above: 3, "done" and "16:30".
        store.write({{"widget_leave", PropertyListValue::integer(3)},
                     {"widget_att_state", PropertyListValue::string("done")},
                     {"widget_att_time", PropertyListValue::string("16:30")}});
        break;
      case Store::empty:
        store.createContainer();
        break;
      // Nothing is created, so the fresh root has no "group.toval" folder to open.
      case Store::unopenable:
        break;
    }
  }

  static TimelineProviderContext context(bool isPreview) {
    TimelineProviderContext context;
    context.isPreview = isPreview;
    return context;
  }

  // The one value a completion was given, checking it was called once, on this thread, before the
  // request returned.
  template <class T, class Request>
  static T answerOf(Request request) {
    // Answers are collected in a list, so a second call raises the count instead of overwriting
    // the first answer.
    std::vector<T> answers;
    std::vector<std::thread::id> threads;
    request([&](T answer) {
      answers.push_back(std::move(answer));
      threads.push_back(std::this_thread::get_id());
    });
    // Counted as soon as the request returns, so a completion put off until later shows up as no
    // answer.
    EXPECT_EQ(answers.size(), 1u);
    // The expected list repeats this thread's id once per call, so this check judges the thread
    // alone and leaves the count to the line above.
    EXPECT_EQ(threads, std::vector<std::thread::id>(threads.size(), std::this_thread::get_id()));
    // Without an answer there is no T to return, and front() on an empty vector is undefined;
    // gtest reports the exception as a failure of the test.
    if (answers.empty()) throw std::logic_error("no answer");
    return std::move(answers.front());
  }

  const TovalProvider provider{};
};

TEST_F(TovalProviderTest, PlaceholderIsTheSampleWhateverTheStoreHolds) {
  for (const Store state : {Store::holdsData, Store::empty, Store::unopenable}) {
    SCOPED_TRACE(static_cast<int>(state));
    const testing::SharedStore store;
    arrange(store, state);
    for (const bool isPreview : {false, true}) {
      EXPECT_EQ(provider.placeholder(context(isPreview)), sample);
    }
  }
}

TEST_F(TovalProviderTest, SnapshotIsTheSampleOnlyInTheGalleryPreview) {
  struct Row {
    const char* label;
    Store state;
    bool isPreview;
    TovalEntry expected;
  };
  const Row rows[] = {
      {"preview ignores stored data", Store::holdsData, true, sample},
      {"preview of an unopenable store", Store::unopenable, true, sample},
      {"outside the preview: stored data", Store::holdsData, false, stored},
      {"outside the preview: empty store", Store::empty, false, signedOut},
      {"outside the preview: unopenable store", Store::unopenable, false, signedOut},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Built anew for each row, so no row sees what an earlier one stored.
    const testing::SharedStore store;
    arrange(store, row.state);
    const TovalEntry entry = answerOf<TovalEntry>(
        [&](auto completion) { provider.getSnapshot(context(row.isPreview), completion); });
    EXPECT_EQ(entry, row.expected);
  }
}

TEST_F(TovalProviderTest, TimelineIsOneStoredEntryReloadedAnHourLater) {
  struct Row {
    const char* label;
    Store state;
    bool isPreview;  // not consulted: a timeline always reads the store
    TovalEntry expected;
  };
  const Row rows[] = {
      {"stored data", Store::holdsData, false, stored},
      {"stored data, asked in the preview", Store::holdsData, true, stored},
      {"empty store", Store::empty, false, signedOut},
      {"unopenable store", Store::unopenable, false, signedOut},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const testing::SharedStore store;
    arrange(store, row.state);
    const auto timeline = answerOf<Timeline<TovalEntry>>(
        [&](auto completion) { provider.getTimeline(context(row.isPreview), completion); });
    EXPECT_EQ(timeline.entries, std::vector{row.expected});
    // With the clock at 756'000'000 the reload falls at 756'003'600, whatever the store holds.
    EXPECT_EQ(timeline.policy, TimelineReloadPolicy::after(foundation::Date(now + 3600)));
  }
}

TEST_F(TovalProviderTest, TimelineEntryMatchesASnapshotTakenAtTheSameStore) {
  const testing::SharedStore store;
  arrange(store, Store::holdsData);
  const TovalEntry snapshot = answerOf<TovalEntry>(
      [&](auto completion) { provider.getSnapshot(context(false), completion); });
  // Moving the clock 90 seconds between the requests shows that the timeline is dated when it is
  // asked for: its entry has 756'000'090 and its reload 756'003'690.
  foundation::Clock::fix(foundation::Date(now + 90));
  const auto timeline = answerOf<Timeline<TovalEntry>>(
      [&](auto completion) { provider.getTimeline(context(false), completion); });

  ASSERT_EQ(timeline.entries.size(), 1u);
  TovalEntry entry = timeline.entries.front();
  EXPECT_EQ(entry.date, foundation::Date(now + 90));
  // The dates differ by design, so the snapshot's is copied over before the remaining fields are
  // compared as a whole.
  entry.date = snapshot.date;
  EXPECT_EQ(entry, snapshot);
  EXPECT_EQ(timeline.policy, TimelineReloadPolicy::after(foundation::Date(now + 90 + 3600)));
}

TEST_F(TovalProviderTest, SuppliesNoRelevanceOfItsOwn) {
  EXPECT_EQ(provider.relevance(), std::nullopt);
}

}  // namespace
}  // namespace toval
