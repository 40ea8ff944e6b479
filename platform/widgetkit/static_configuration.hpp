/*
 * Collects a widget's kind, provider, content function and options in a copyable value, then
 * converts it into a description made of callbacks. Each modifier returns a changed copy, so calls
 * chain and the original stays as it was. On conversion the callbacks take their own copies; they
 * ask the provider for entries, and erase() reduces each entry to its date, its reported fields
 * and a function that builds its view. Snapshot and timeline requests go through
 * resultOfCompletion, which enforces the completion contract.
 */
#pragma once

// StaticConfiguration(kind:provider:content:): a widget with no user-editable options. The host
// asks the provider for entries and renders each through the content function; the configuration
// turns into the StaticWidgetDescription a host drives.

#include <concepts>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/ui/localized_string_key.hpp"
#include "platform/ui/view.hpp"
#include "platform/widgetkit/completion.hpp"
#include "platform/widgetkit/timeline.hpp"
#include "platform/widgetkit/timeline_entry.hpp"
#include "platform/widgetkit/timeline_provider.hpp"
#include "platform/widgetkit/widget_configuration.hpp"

namespace widgetkit {

// Content must be callable through a const reference, because it is invoked from non-mutable
// lambdas, and copyable, because each callback and each erased entry keeps its own copy.
template <class Content, class Entry>
concept EntryContent = std::copyable<Content> && std::invocable<const Content&, Entry> &&
    std::convertible_to<std::invoke_result_t<const Content&, Entry>, ui::View>;

template <class Provider, class Content>
class StaticConfiguration {
  static_assert(TimelineProvider<Provider>,
                "the provider needs `using Entry` (a timeline entry with a foundation::Date `date` "
                "and a static `fields` list), `Entry placeholder(const TimelineProviderContext&) "
                "const`, `void getSnapshot(const TimelineProviderContext&, Completion<Entry>) "
                "const`, `void getTimeline(const TimelineProviderContext&, "
                "Completion<Timeline<Entry>>) const` and `std::optional<TimelineEntryRelevance> "
                "relevance() const`");
  static_assert(EntryContent<Content, typename Provider::Entry>,
                "the content must be a copyable function from the provider's Entry to a view");

 public:
  using Entry = typename Provider::Entry;

  StaticConfiguration(std::string kind, Provider provider, Content content)
      : kind_(std::move(kind)), provider_(std::move(provider)), content_(std::move(content)) {}

  // The result must be used: calling this on a named configuration and dropping the return value
  // changes nothing. Calling it twice in a chain keeps the later name.
  StaticConfiguration configurationDisplayName(ui::LocalizedStringKey name) const {
    StaticConfiguration copy = *this;
    copy.displayName_ = std::move(name);
    return copy;
  }
  StaticConfiguration description(ui::LocalizedStringKey text) const {
    StaticConfiguration copy = *this;
    copy.description_ = std::move(text);
    return copy;
  }
  // Replaces the whole list, defaults included, so passing only systemSmall leaves that one
  // family.
  StaticConfiguration supportedFamilies(std::vector<WidgetFamily> families) const {
    StaticConfiguration copy = *this;
    copy.families_ = std::move(families);
    return copy;
  }

  // For tools that explain what the widget shows: findings about its stored inputs, made by the
  // widget's own reading of them.
  StaticConfiguration diagnostics(std::function<std::vector<Finding>()> findings) const {
    StaticConfiguration copy = *this;
    copy.diagnostics_ = std::move(findings);
    return copy;
  }

  // For tools that search what the widget can show: the stored values that change it.
  StaticConfiguration storeInputs(StoreInputs inputs) const {
    StaticConfiguration copy = *this;
    copy.storeInputs_ = std::move(inputs);
    return copy;
  }

  // Must stay implicit: the WidgetConfiguration concept tests std::convertible_to, and describe()
  // relies on the same conversion when it builds the description from body().
  operator StaticWidgetDescription() const {  // NOLINT(google-explicit-constructor)
    StaticWidgetDescription widget;
    widget.kind = kind_;
    widget.displayName = displayName_;
    widget.description = description_;
    widget.supportedFamilies = families_;
    widget.diagnostics = diagnostics_;
    widget.storeInputs = storeInputs_;
    // Capturing copies instead of `this` lets the description outlive the configuration, which is
    // often a temporary returned from body().
    widget.placeholder = [provider = provider_,
                          content = content_](const TimelineProviderContext& context) {
      return erase(provider.placeholder(context), content);
    };
    widget.snapshot = [provider = provider_, content = content_,
                       kind = kind_](const TimelineProviderContext& context) {
      // The inner lambda can capture by reference because resultOfCompletion runs it before
      // returning. The provider therefore has to answer synchronously; storing the completion for
      // later counts as a fault, reported under this widget's kind.
      Entry entry = detail::resultOfCompletion<Entry>(
          kind, "getSnapshot(in:completion:)", [&](Completion<Entry> completion) {
            provider.getSnapshot(context, std::move(completion));
          });
      return erase(std::move(entry), content);
    };
    widget.timeline = [provider = provider_, content = content_,
                       kind = kind_](const TimelineProviderContext& context) {
      Timeline<Entry> timeline = detail::resultOfCompletion<Timeline<Entry>>(
          kind, "getTimeline(in:completion:)", [&](Completion<Timeline<Entry>> completion) {
            provider.getTimeline(context, std::move(completion));
          });
      // The policy is carried over even when the provider returns no entries.
      ErasedTimeline erased{{}, timeline.policy};
      erased.entries.reserve(timeline.entries.size());
      // The loop takes mutable references so that entries can be moved out of the local timeline;
      // their order is kept, and three entries give three independent view functions.
      for (Entry& entry : timeline.entries)
        erased.entries.push_back(erase(std::move(entry), content));
      return erased;
    };
    return widget;
  }

 private:
  // Static, so the view function it builds cannot depend on the configuration's lifetime.
  static ErasedEntry erase(Entry entry, const Content& content) {
    // The date and fields are read while the entry is still intact; the capture below moves it
    // away, so this line has to come first.
    ErasedEntry erased{entry.date, fieldsOf(entry), {}};
    // Each render gets its own copy of the entry, so nothing a view does reaches the next render.
    erased.view = [content, entry = std::move(entry)] {
      return ui::View(std::invoke(content, Entry(entry)));
    };
    return erased;
  }

  std::string kind_;
  Provider provider_;
  Content content_;
  std::optional<ui::LocalizedStringKey> displayName_;
  std::optional<ui::LocalizedStringKey> description_;
  // Empty until diagnostics() sets it, and calling an empty std::function throws, so test it
  // before use.
  std::function<std::vector<Finding>()> diagnostics_;
  StoreInputs storeInputs_;
  // The host's default when none are listed: every system family.
  std::vector<WidgetFamily> families_{WidgetFamily::systemSmall, WidgetFamily::systemMedium,
                                      WidgetFamily::systemLarge, WidgetFamily::systemExtraLarge};
};

}  // namespace widgetkit
