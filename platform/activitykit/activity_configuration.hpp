#pragma once

// ActivityConfiguration(for:content:dynamicIsland:): how a Live Activity of one attributes type is
// drawn on the lock screen and in the Dynamic Island. The host sees it as an
// widgetkit::ActivityWidgetDescription, which reads state records itself.

#include <concepts>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/activitykit/activity_attributes.hpp"
#include "platform/activitykit/activity_view_context.hpp"
#include "platform/activitykit/dynamic_island.hpp"
#include "platform/foundation/date.hpp"
#include "platform/foundation/keyed_record.hpp"
#include "platform/ui/view.hpp"
#include "platform/widgetkit/finding.hpp"
#include "platform/widgetkit/widget_configuration.hpp"

namespace activitykit {

namespace detail {
// "toval::TovalAttendanceAttributes" -> "TovalAttendanceAttributes".
std::string unqualifiedTypeName(std::string_view qualified);

// The host hands over state records only; attributes are read from an empty keyed record, the form
// attributes without fields are written in.
inline constexpr std::string_view attributesRecord = "{}";

// Decodes `stateRecord` through `decodeAndCheck`, which decodes the state from the record and
// returns its checks' findings; adds a finding for a record that does not decode (as the decoder
// reports it) and one for each key the decode did not ask for.
std::vector<widgetkit::Finding> diagnoseState(
    std::string_view stateRecord,
    const std::function<std::vector<widgetkit::Finding>(const foundation::KeyedDecodingContainer&)>&
        decodeAndCheck);
}  // namespace detail

template <ActivityAttributes Attributes>
class ActivityConfiguration {
 public:
  using Context = ActivityViewContext<Attributes>;
  using ContentState = typename Attributes::ContentState;
  using Content = std::function<ui::View(const Context&)>;
  using DynamicIslandContent = std::function<DynamicIsland(const Context&)>;

  // `content` draws the lock screen; `dynamicIsland` gives the island's four presentations.
  ActivityConfiguration(Content content, DynamicIslandContent dynamicIsland)
      : content_(std::move(content)), dynamicIsland_(std::move(dynamicIsland)) {
    if (!content_ || !dynamicIsland_) {
      throw std::invalid_argument("ActivityConfiguration: an empty view function");
    }
  }

  // Findings the widget's own checks make of a decoded state at an instant (a check-in in the
  // future, say), for tools that explain what the widget shows.
  using StateChecks = std::function<std::vector<widgetkit::Finding>(const ContentState& state,
                                                                    foundation::Date now)>;
  ActivityConfiguration stateDiagnostics(StateChecks checks) const {
    ActivityConfiguration copy = *this;
    copy.stateChecks_ = std::move(checks);
    return copy;
  }

  // Every presentation for one context, each view function called once.
  widgetkit::ActivityPresentations presentations(const Context& context) const {
    return dynamicIsland_(context).presentations(content_(context));
  }

  // A state record that does not decode throws the decoder's foundation::DecodingError unchanged.
  // `kind` is left empty: it is the widget's type name, which only the bundle holding the widget
  // knows.
  operator widgetkit::ActivityWidgetDescription() const {  // NOLINT(google-explicit-constructor)
    widgetkit::ActivityWidgetDescription description;
    description.attributesType = detail::unqualifiedTypeName(ui::detail::typeNameOf<Attributes>());
    description.presentations = [configuration = *this](std::string_view stateRecord) {
      const foundation::JSONDecoder decoder;
      const Context context{Attributes::decode(decoder, detail::attributesRecord),
                            ContentState::decode(decoder.container(stateRecord))};
      return configuration.presentations(context);
    };
    description.stateDiagnostics = [checks = stateChecks_](std::string_view stateRecord,
                                                           foundation::Date now) {
      return detail::diagnoseState(
          stateRecord, [&](const foundation::KeyedDecodingContainer& record) {
            const ContentState state = ContentState::decode(record);
            return checks ? checks(state, now) : std::vector<widgetkit::Finding>{};
          });
    };
    if constexpr (requires(foundation::Date instant) { ContentState{instant}; }) {
      description.stateRecordAt = [](foundation::Date instant) {
        foundation::KeyedEncodingContainer writer = foundation::JSONEncoder().container();
        ContentState{instant}.encode(writer);
        return writer.json();
      };
    }
    return description;
  }

 private:
  Content content_;
  DynamicIslandContent dynamicIsland_;
  StateChecks stateChecks_;
};

}  // namespace activitykit
