/*
 * Assembles the home widget's configuration and wraps each entry in its container view with a tap
 * URL.
 */
#include "shell/toval_home_widget.hpp"

#include "home/views/store_findings.hpp"
#include "home/views/store_inputs.hpp"
#include "home/views/toval_widget_container.hpp"
#include "platform/foundation/url.hpp"

namespace toval {

ui::View tovalHomeWidgetContent(TovalEntry entry) {
  return ui::View(TovalWidgetContainer{.entry = std::move(entry)})
      .widgetURL(foundation::URL::fromString("toval://attendance"));
}

TovalHomeWidget::Configuration TovalHomeWidget::body() const {
  // storeFindings is passed uncalled, to run when diagnostics are asked for; storeInputs() is
  // evaluated each time body() runs. The content function must match the pointer type in
  // Configuration.
  return Configuration("TovalHomeWidget", TovalProvider{}, &tovalHomeWidgetContent)
      .configurationDisplayName("توفال")
      .description("رصيد إجازتك وحضور اليوم في لمحة.")
      .supportedFamilies(
          {widgetkit::WidgetFamily::systemSmall, widgetkit::WidgetFamily::systemMedium})
      .diagnostics(storeFindings)
      .storeInputs(storeInputs());
}

}  // namespace toval
