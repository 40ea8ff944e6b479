#pragma once

// TimelineProvider: what the host asks a static widget's provider for. The placeholder is one entry
// at once; snapshot and timeline answer through a completion called exactly once, before returning
// (completion.hpp). `relevance()` gives none to keep the host's default.

#include <concepts>
#include <optional>

#include "platform/widgetkit/completion.hpp"
#include "platform/widgetkit/timeline.hpp"
#include "platform/widgetkit/timeline_entry.hpp"
#include "platform/widgetkit/widget_configuration.hpp"

namespace widgetkit {

template <class P>
concept TimelineProvider = std::copyable<P> && TimelineEntry<typename P::Entry> &&
    requires(const P& provider, const TimelineProviderContext& context,
             Completion<typename P::Entry> entryCompletion,
             Completion<Timeline<typename P::Entry>> timelineCompletion) {
  { provider.placeholder(context) } -> std::same_as<typename P::Entry>;
  { provider.getSnapshot(context, entryCompletion) } -> std::same_as<void>;
  { provider.getTimeline(context, timelineCompletion) } -> std::same_as<void>;
  { provider.relevance() } -> std::same_as<std::optional<TimelineEntryRelevance>>;
};

}  // namespace widgetkit
