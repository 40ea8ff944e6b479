#pragma once

// The widgets a host looks for in the bundle it is handed: the first of each kind.

#include <variant>
#include <vector>

#include "platform/widgetkit/widget_configuration.hpp"

namespace host {

// The bundle's first widget described as `Description` (widgetkit::StaticWidgetDescription for
// the home screen, widgetkit::ActivityWidgetDescription for a Live Activity), or null.
template <class Description>
const Description* firstWidget(const std::vector<widgetkit::WidgetDescription>& widgets) {
  for (const auto& widget : widgets) {
    if (const auto* found = std::get_if<Description>(&widget)) return found;
  }
  return nullptr;
}

}  // namespace host
