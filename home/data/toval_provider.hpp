#pragma once

// TovalProvider: the home widget's timeline provider. The placeholder and the gallery preview show
// the sample entry and never touch the store; every other snapshot and every timeline read it
// afresh. A timeline holds one entry and asks to be reloaded an hour after it was built. Each
// completion is called once, on the calling thread, before the operation returns.

#include <optional>

#include "home/data/toval_entry.hpp"
#include "platform/widgetkit/completion.hpp"
#include "platform/widgetkit/timeline.hpp"
#include "platform/widgetkit/timeline_entry.hpp"
#include "platform/widgetkit/widget_configuration.hpp"

namespace toval {

struct TovalProvider {
  using Entry = TovalEntry;

  TovalEntry placeholder(const widgetkit::TimelineProviderContext& context) const;
  void getSnapshot(const widgetkit::TimelineProviderContext& context,
                   widgetkit::Completion<TovalEntry> completion) const;
  void getTimeline(const widgetkit::TimelineProviderContext& context,
                   widgetkit::Completion<widgetkit::Timeline<TovalEntry>> completion) const;
  // None: the host's default relevance.
  std::optional<widgetkit::TimelineEntryRelevance> relevance() const;
};

}  // namespace toval
