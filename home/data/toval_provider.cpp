/*
 * Answers the widget host's requests with entries. A placeholder is the sample, a snapshot is the
 * sample only in a preview and otherwise the stored data, and a timeline is one loaded entry with
 * a reload date an hour on. Snapshot and timeline hand their result to the completion before they
 * return.
 */
#include "home/data/toval_provider.hpp"

#include <utility>
#include <vector>

#include "home/data/load_entry.hpp"
#include "platform/foundation/clock.hpp"
#include "platform/widgetkit/timeline_provider.hpp"

namespace toval {
namespace {
constexpr double reloadInterval = 3600.0;  // seconds
}  // namespace

static_assert(widgetkit::TimelineProvider<TovalProvider>);

TovalEntry TovalProvider::placeholder(const widgetkit::TimelineProviderContext&) const {
  return sampleEntry();
}

void TovalProvider::getSnapshot(const widgetkit::TimelineProviderContext& context,
                                widgetkit::Completion<TovalEntry> completion) const {
  completion(context.isPreview ? sampleEntry() : loadEntry());
}

void TovalProvider::getTimeline(
    const widgetkit::TimelineProviderContext&,
    widgetkit::Completion<widgetkit::Timeline<TovalEntry>> completion) const {
  std::vector<TovalEntry> entries{loadEntry()};
  // Taken after the entry, so the reload instant never precedes the entry's own date.
  const foundation::Date reloadDate = foundation::Clock::now().addingTimeInterval(reloadInterval);
  // An entry made at 09:30:00 gets a reload date of 10:30:00 or a moment later.
  const auto policy = widgetkit::TimelineReloadPolicy::after(reloadDate);
  completion(widgetkit::Timeline<TovalEntry>(std::move(entries), policy));
}

std::optional<widgetkit::TimelineEntryRelevance> TovalProvider::relevance() const {
  return std::nullopt;
}

}  // namespace toval
