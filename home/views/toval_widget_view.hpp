#pragma once

// Family dispatch: picks the arrangement for the size being rendered, derives the attendance line,
// forces right-to-left layout and makes the widget one accessibility element.

#include "home/data/toval_entry.hpp"
#include "platform/ui/environment.hpp"
#include "platform/ui/view.hpp"

namespace toval {

struct TovalWidgetView {
  ui::Environment<&ui::EnvironmentValues::widgetFamily> family;
  TovalEntry entry;

  ui::View body() const;
};

}  // namespace toval
