// The extension's exported entry: its only start-up code hands the bundle to the host.

#include "platform/widgetkit/widget_bundle.hpp"
#include "shell/toval_widgets_bundle.hpp"
#include "workbench/cli/extension_main.hpp"

int extensionMain() {
  widgetkit::WidgetBundleMain<toval::TovalWidgetsBundle>();
  return 0;
}
