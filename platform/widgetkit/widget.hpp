#pragma once

// Widget: a record whose `body()` is a configuration the host can drive (a StaticConfiguration, or
// an activity configuration from activitykit), and TupleWidget, a fixed list of widgets in order,
// as a widget bundle's body returns them.

#include <concepts>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/widgetkit/widget_configuration.hpp"

namespace widgetkit {

template <class Configuration>
concept WidgetConfiguration = std::convertible_to<Configuration, StaticWidgetDescription> ||
    std::convertible_to<Configuration, ActivityWidgetDescription> ||
    std::same_as<Configuration, WidgetDescription>;

template <class W>
concept Widget = std::copyable<W> && requires(const W& widget) {
  { widget.body() } -> WidgetConfiguration;
};

template <class W>
WidgetDescription describe(const W& widget) {
  static_assert(Widget<W>,
                "a widget is a copyable record whose `body() const` returns a StaticConfiguration "
                "or an activity configuration");
  using Configuration = decltype(widget.body());
  if constexpr (std::same_as<Configuration, WidgetDescription>) {
    return widget.body();
  } else if constexpr (std::convertible_to<Configuration, StaticWidgetDescription>) {
    return WidgetDescription(std::in_place_type<StaticWidgetDescription>, widget.body());
  } else {
    return WidgetDescription(std::in_place_type<ActivityWidgetDescription>, widget.body());
  }
}

template <class... Widgets>
class TupleWidget {
  static_assert((Widget<Widgets> && ...),
                "every member of a TupleWidget must be a widget: a copyable record whose `body() "
                "const` returns a StaticConfiguration or an activity configuration");

 public:
  explicit TupleWidget(Widgets... widgets) : widgets_(std::move(widgets)...) {}

  // The members' descriptions, in the order they were given.
  std::vector<WidgetDescription> descriptions() const {
    std::vector<WidgetDescription> descriptions;
    descriptions.reserve(sizeof...(Widgets));
    std::apply([&](const auto&... widgets) { (descriptions.push_back(describe(widgets)), ...); },
               widgets_);
    return descriptions;
  }

 private:
  std::tuple<Widgets...> widgets_;
};

}  // namespace widgetkit
