#pragma once

// What a host sees of a widget: the type-erased form of a widget's configuration. The typed
// configurations (StaticConfiguration, ActivityConfiguration) turn into these, so the host can
// drive any bundle without knowing its entry, provider or attributes types.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/foundation/date.hpp"
#include "platform/foundation/geometry.hpp"
#include "platform/ui/environment.hpp"
#include "platform/ui/localized_string_key.hpp"
#include "platform/ui/view.hpp"
#include "platform/widgetkit/finding.hpp"
#include "platform/widgetkit/store_inputs.hpp"

namespace widgetkit {

using ui::WidgetFamily;

struct TimelineProviderContext {
  WidgetFamily family = WidgetFamily::systemSmall;
  bool isPreview = false;
  foundation::Size displaySize;
};

class TimelineReloadPolicy {
 public:
  enum class Kind { atEnd, after, never };

  static TimelineReloadPolicy atEnd() { return TimelineReloadPolicy(Kind::atEnd, std::nullopt); }
  static TimelineReloadPolicy never() { return TimelineReloadPolicy(Kind::never, std::nullopt); }
  static TimelineReloadPolicy after(foundation::Date date) {
    return TimelineReloadPolicy(Kind::after, date);
  }

  Kind kind() const { return kind_; }
  // The instant after which a new timeline is asked for; only for `after`.
  std::optional<foundation::Date> date() const { return date_; }

  friend bool operator==(const TimelineReloadPolicy&, const TimelineReloadPolicy&) = default;

 private:
  TimelineReloadPolicy(Kind kind, std::optional<foundation::Date> date)
      : kind_(kind), date_(date) {}
  Kind kind_;
  std::optional<foundation::Date> date_;
};

// One field of an entry as the host reports it.
struct EntryField {
  using Value =
      std::variant<std::nullptr_t, bool, std::int64_t, double, std::string, foundation::Date>;
  std::string name;
  Value value;
  friend bool operator==(const EntryField&, const EntryField&) = default;
};

// An entry as the host holds it: its date, its fields in declaration order, and its view made by
// the widget's content function.
struct ErasedEntry {
  foundation::Date date{0};
  std::vector<EntryField> fields;
  std::function<ui::View()> view;
};

struct ErasedTimeline {
  std::vector<ErasedEntry> entries;
  TimelineReloadPolicy policy = TimelineReloadPolicy::atEnd();
};

// A widget made by StaticConfiguration.
struct StaticWidgetDescription {
  std::string kind;
  std::optional<ui::LocalizedStringKey> displayName;
  std::optional<ui::LocalizedStringKey> description;
  std::vector<WidgetFamily> supportedFamilies;
  std::function<ErasedEntry(const TimelineProviderContext&)> placeholder;
  std::function<ErasedEntry(const TimelineProviderContext&)> snapshot;
  std::function<ErasedTimeline(const TimelineProviderContext&)> timeline;
  // What the widget will make of its stored inputs, when it can tell; empty when it cannot.
  std::function<std::vector<Finding>()> diagnostics;
  // The stored inputs that change what it shows, for tools that search them; none when empty.
  StoreInputs storeInputs;
};

// The views of a Live Activity for one state.
struct DynamicIslandExpandedRegionView {
  ui::View content;
  double priority = 0;
};
struct ActivityPresentations {
  ui::View lockScreen;
  std::optional<DynamicIslandExpandedRegionView> expandedLeading;
  std::optional<DynamicIslandExpandedRegionView> expandedTrailing;
  std::optional<DynamicIslandExpandedRegionView> expandedCenter;
  std::optional<DynamicIslandExpandedRegionView> expandedBottom;
  ui::View compactLeading;
  ui::View compactTrailing;
  ui::View minimal;
};

// A widget made by ActivityConfiguration.
struct ActivityWidgetDescription {
  std::string kind;            // the widget's type name
  std::string attributesType;  // the activity attributes type it draws
  // Decodes a state record (keyed JSON) and builds every presentation for it; a record that does
  // not decode throws foundation::DecodingError unchanged.
  std::function<ActivityPresentations(std::string_view stateRecord)> presentations;
  // The state record of an activity whose state is made from one instant (a check-in, a start),
  // for hosts that take an instant instead of a record; empty when the state is made otherwise.
  std::function<std::string(foundation::Date)> stateRecordAt;
  // What the widget will make of a state record at `now`: the decoder's error, the keys it
  // ignores, and what the widget's own checks find in a decoded state.
  std::function<std::vector<Finding>(std::string_view stateRecord, foundation::Date now)>
      stateDiagnostics;
};

using WidgetDescription = std::variant<StaticWidgetDescription, ActivityWidgetDescription>;

}  // namespace widgetkit
