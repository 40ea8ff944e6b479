#pragma once

// WidgetBundleMain<Bundle>(), the phone's `WidgetBundle.main()`: hands the bundle's widgets, in
// order, to the widget host. The host installs its runner before the extension's main runs;
// widgetkit knows nothing else of it. The runner's exit status is kept for the process entry to
// return.

#include <concepts>
#include <type_traits>
#include <vector>

#include "platform/widgetkit/widget.hpp"
#include "platform/widgetkit/widget_configuration.hpp"

namespace widgetkit {

using HostRunner = int (*)(const std::vector<WidgetDescription>& widgets);

// Process-wide; nullptr uninstalls.
void installHostRunner(HostRunner runner);
// The status of the last run; 0 before any.
int lastHostStatus();

// EX_SOFTWARE: the extension was started with no host to run it.
inline constexpr int noHostStatus = 70;

namespace detail {
template <class T>
inline constexpr bool isTupleWidget = false;
template <class... Widgets>
inline constexpr bool isTupleWidget<TupleWidget<Widgets...>> = true;

template <class Body>
std::vector<WidgetDescription> descriptionsOf(const Body& body) {
  if constexpr (isTupleWidget<Body>) {
    return body.descriptions();
  } else {
    return {describe(body)};
  }
}

void runHost(const std::vector<WidgetDescription>& widgets);
}  // namespace detail

// A record with no fields whose `body()` is a TupleWidget of its widgets (or one widget).
template <class B>
concept WidgetBundle = std::default_initializable<B> && requires(const B& bundle) {
  requires detail::isTupleWidget<std::remove_cvref_t<decltype(bundle.body())>> ||
      Widget<std::remove_cvref_t<decltype(bundle.body())>>;
};

template <class Bundle>
void WidgetBundleMain() {
  static_assert(WidgetBundle<Bundle>,
                "a widget bundle is a default-constructible record whose `body() const` returns a "
                "TupleWidget of its widgets, or a single widget");
  detail::runHost(detail::descriptionsOf(Bundle{}.body()));
}

}  // namespace widgetkit
