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

#include "platform/activitykit/activity_attributes.hpp"
#include "platform/activitykit/activity_view_context.hpp"
#include "platform/activitykit/dynamic_island.hpp"
#include "platform/foundation/date.hpp"
#include "platform/foundation/keyed_record.hpp"
#include "platform/ui/view.hpp"
#include "platform/widgetkit/widget_configuration.hpp"

namespace activitykit {

namespace detail {
// "toval::TovalAttendanceAttributes" -> "TovalAttendanceAttributes".
std::string unqualifiedTypeName(std::string_view qualified);

// The host hands over state records only; attributes are read from an empty keyed record, the form
// attributes without fields are written in.
inline constexpr std::string_view attributesRecord = "{}";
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
};

}  // namespace activitykit
