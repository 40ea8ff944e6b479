#include "home/views/toval_widget_container.hpp"

#include "home/views/toval_widget_view.hpp"
#include "platform/foundation/process_info.hpp"

namespace toval {

ui::View TovalWidgetContainer::body() const {
  // Asked each time, never kept: the host sets the system version for every render.
  if (foundation::ProcessInfo::isOperatingSystemAtLeast({17, 0, 0})) {
    // The host draws the container background and insets the content by its own margins.
    return ui::AnyView(ui::View(TovalWidgetView{.entry = entry})
                           .containerBackground(ui::ContainerBackgroundPlacement::widget,
                                                ui::Alignment::center,
                                                ui::Color(ui::UIColor::systemBackgroundColor())));
  }
  // Before 17.0 there is no automatic margin, and the background must reach every edge itself.
  return ui::View(TovalWidgetView{.entry = entry})
      .padding(ui::EdgeSet::all, 12)
      .background(ui::Color(ui::UIColor::systemBackgroundColor()), ui::EdgeSet::all);
}

}  // namespace toval
