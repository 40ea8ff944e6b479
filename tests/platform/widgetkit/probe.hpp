#pragma once

// A small entry and provider for driving the erasure: the provider answers from its own fields, so
// each test says what the provider holds and checks what the host sees.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/date.hpp"
#include "platform/ui/view.hpp"
#include "platform/ui/view_node.hpp"
#include "platform/widgetkit/completion.hpp"
#include "platform/widgetkit/timeline.hpp"
#include "platform/widgetkit/timeline_entry.hpp"
#include "platform/widgetkit/widget_configuration.hpp"

namespace widgetkit::testing {

struct ProbeEntry {
  foundation::Date date{0};
  std::int64_t count = 0;
  std::optional<std::string> label;

  static constexpr auto fields =
      entryFields(field("date", &ProbeEntry::date), field("count", &ProbeEntry::count),
                  field("label", &ProbeEntry::label));

  friend bool operator==(const ProbeEntry&, const ProbeEntry&) = default;
};

// How a provider uses its completion: rightly, or in one of the ways that break the contract
// (`answeredAndKept` answers, then keeps a copy that someone calls after the request returned).
enum class CompletionUse { once, never, twice, answeredAndKept };

struct ProbeProvider {
  using Entry = ProbeEntry;

  ProbeEntry placeholderEntry;
  ProbeEntry snapshotEntry;
  ProbeEntry previewEntry;
  std::vector<ProbeEntry> timelineEntries;
  TimelineReloadPolicy policy = TimelineReloadPolicy::never();
  CompletionUse use = CompletionUse::once;

  ProbeEntry placeholder(const TimelineProviderContext&) const { return placeholderEntry; }
  void getSnapshot(const TimelineProviderContext& context,
                   Completion<ProbeEntry> completion) const {
    answer(std::move(completion), context.isPreview ? previewEntry : snapshotEntry);
  }
  void getTimeline(const TimelineProviderContext&,
                   Completion<Timeline<ProbeEntry>> completion) const {
    answer(std::move(completion), Timeline<ProbeEntry>(timelineEntries, policy));
  }
  std::optional<TimelineEntryRelevance> relevance() const { return std::nullopt; }

  // The call an `answeredAndKept` provider left for later.
  static inline std::function<void()> kept;

 private:
  template <class T>
  void answer(Completion<T> completion, T value) const {
    switch (use) {
      case CompletionUse::once:
        completion(std::move(value));
        break;
      case CompletionUse::never:
        break;
      case CompletionUse::twice:
        completion(value);
        completion(value);
        break;
      case CompletionUse::answeredAndKept:
        kept = [completion, value] { completion(value); };
        completion(std::move(value));
        break;
    }
  }
};

// The content function: a text showing the entry's count, so a test can see which entry a view
// was made from.
inline ui::View probeContent(ProbeEntry entry) {
  return ui::Text::verbatim(std::to_string(entry.count));
}

inline std::string shownText(const ui::View& view) {
  const auto& text = std::get<ui::TextNode>(view.node().content);
  return std::get<ui::Text::Verbatim>(text.content).string;
}

}  // namespace widgetkit::testing
