/*
 * Builds the views of a running activity from one value, the check-in date in the context's state,
 * and hands them to the configuration in body(). The lock screen gets a tinted card; the Dynamic
 * Island gets an expanded layout and its small forms. These functions hold no state and do not
 * read the clock: ElapsedTimer supplies the running count, checkInTime the time of day.
 */
#include "activity/attendance_live_activity_widget.hpp"

#include "activity/brand_initial.hpp"
#include "activity/check_in_findings.hpp"
#include "activity/check_in_time.hpp"
#include "activity/elapsed_timer.hpp"
#include "activity/lock_screen_card.hpp"
#include "activity/medallion.hpp"
#include "home/views/palette.hpp"
#include "platform/activitykit/activity_modifiers.hpp"

namespace toval {

namespace {

using Context = activitykit::ActivityViewContext<TovalAttendanceAttributes>;
using activitykit::DynamicIslandExpandedRegion;
using Position = activitykit::DynamicIslandExpandedRegionPosition;

constexpr double backgroundTintOpacity = 0.88;
constexpr double expandedBadgeDiameter = 30;
// Upper bounds, not fixed widths. The compact timer gets 46 against 72 because it is set in
// caption2 rather than title3.
constexpr double expandedTimerMaximumWidth = 72;
constexpr double compactTimerMaximumWidth = 46;
// Shared by all three expanded regions, so priority ranks none above another.
constexpr double regionPriority = 0;

ui::View lockScreen(const Context& context) {
  // The tint wraps the card and the action colour wraps the result; white matches the card's own
  // title on navy.
  return activitykit::activitySystemActionForegroundColor(
      activitykit::activityBackgroundTint(LockScreenCard{context.state.checkInDate},
                                          brandNavy().opacity(backgroundTintOpacity)),
      ui::Color::white());
}

activitykit::DynamicIslandExpandedContent expanded(const Context& context) {
  // The badge needs nothing from the state, so its closure captures nothing. The other two capture
  // the context by value and do not depend on the caller's reference staying alive.
  return {
      DynamicIslandExpandedRegion(Position::leading, regionPriority,
                                  [] { return Medallion{expandedBadgeDiameter}; }),
      DynamicIslandExpandedRegion(Position::trailing, regionPriority,
                                  [context] {
                                    // ElapsedTimer has no modifiers of its own; wrapping it in a
                                    // View is what lets the font, colour and frame chain on.
                                    return ui::View(ElapsedTimer{context.state.checkInDate})
                                        .font(ui::Font::title3())
                                        .bold()
                                        .foregroundStyle(brandMint())
                                        .frame(
                                            ui::FlexibleFrame{.maxWidth = expandedTimerMaximumWidth,
                                                              .alignment = ui::Alignment::center});
                                  }),
      DynamicIslandExpandedRegion(Position::bottom, regionPriority,
                                  [context] {
                                    // Right to left is set on this text alone; the lock-screen
                                    // card sets it for itself.
                                    return ui::Text(ui::LocalizedStringKey::formatted(
                                                        "أنت على رأس العمل · الحضور ",
                                                        checkInTime(context.state.checkInDate)))
                                        .font(ui::Font::caption())
                                        .foregroundStyle(ui::HierarchicalShapeStyle::secondary)
                                        .environment(&ui::EnvironmentValues::layoutDirection,
                                                     ui::LayoutDirection::rightToLeft);
                                  }),
  };
}

activitykit::DynamicIsland dynamicIsland(const Context& context) {
  // Position alone tells the closures apart: expanded, compact leading, compact trailing, minimal.
  // The two initials differ just in font, so swapping them would still compile.
  return activitykit::DynamicIsland(
      [context] { return expanded(context); }, [] { return BrandInitial{ui::Font::headline()}; },
      [context] {
        return ui::View(ElapsedTimer{context.state.checkInDate})
            .font(ui::Font::caption2().weight(ui::Font::Weight::semibold))
            .foregroundStyle(ui::Color::white())
            .frame(ui::FlexibleFrame{.maxWidth = compactTimerMaximumWidth,
                                     .alignment = ui::Alignment::center});
      },
      [] { return BrandInitial{ui::Font::caption()}; });
}

}  // namespace

activitykit::ActivityConfiguration<TovalAttendanceAttributes> AttendanceLiveActivityWidget::body()
    const {
  // The findings function receives the same state the two builders draw from.
  return activitykit::ActivityConfiguration<TovalAttendanceAttributes>(lockScreen, dynamicIsland)
      .stateDiagnostics(checkInFindings);
}

}  // namespace toval
