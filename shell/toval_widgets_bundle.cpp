/*
 * Pairs the extension's two widgets; argument order must match the declared tuple type.
 */
#include "shell/toval_widgets_bundle.hpp"

namespace toval {

widgetkit::TupleWidget<TovalHomeWidget, AttendanceLiveActivityWidget> TovalWidgetsBundle::body()
    const {
  return widgetkit::TupleWidget(TovalHomeWidget{}, AttendanceLiveActivityWidget{});
}

}  // namespace toval
