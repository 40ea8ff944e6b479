#include "home/views/toval_widget_view.hpp"

#include "home/data/attendance_line.hpp"
#include "home/views/toval_widget_layout.hpp"

namespace toval {

ui::View TovalWidgetView::body() const {
  // Every family but medium gets the small arrangement; small is the only other one registered.
  const bool isMedium = family == ui::WidgetFamily::systemMedium;
  const AttendanceLine line = attendanceLine(entry);

  // The widget is Arabic: right to left whatever the device's language.
  return ui::View(TovalWidgetLayout{.isMedium = isMedium,
                                    .line = line,
                                    .leaveRemaining = entry.leaveRemaining,
                                    .signedOut = entry.signedOut})
      .environment(&ui::EnvironmentValues::layoutDirection, ui::LayoutDirection::rightToLeft)
      .accessibilityElement(ui::AccessibilityChildBehavior::combine);
}

}  // namespace toval
