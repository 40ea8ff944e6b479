#pragma once

// Widget: a record whose `body()` is a configuration the host can drive (a StaticConfiguration, or
// an activity configuration from activitykit), and TupleWidget, a fixed list of widgets in order,
// as a widget bundle's body returns them.

#include <concepts>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/ui/view.hpp"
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

namespace detail {
// The name of a type without its namespaces, as the compiler spells it:
// "toval::AttendanceLiveActivityWidget" gives "AttendanceLiveActivityWidget".
template <class T>
constexpr std::string_view unqualifiedTypeName() {
  const std::string_view name = ui::detail::typeNameOf<T>();
  // Qualifiers end at the last "::" before any template arguments.
  const auto scope = name.substr(0, name.find('<')).rfind("::");
  return scope == std::string_view::npos ? name : name.substr(scope + 2);
}
}  // namespace detail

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
    // An activity configuration has no kind of its own: the widget is known by its type's name.
    ActivityWidgetDescription activity = widget.body();
    if (activity.kind.empty()) activity.kind = std::string(detail::unqualifiedTypeName<W>());
    return WidgetDescription(std::in_place_type<ActivityWidgetDescription>, std::move(activity));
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
