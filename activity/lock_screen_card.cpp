/*
 * Lays out one row from a check-in date: the badge, two lines of text, and the timer at the far
 * end. The second line and the timer come from that same date, one as a time of day and the other
 * as a running count.
 */
#include "activity/lock_screen_card.hpp"

#include "activity/check_in_time.hpp"
#include "activity/elapsed_timer.hpp"
#include "activity/medallion.hpp"
#include "home/views/palette.hpp"

namespace toval {

namespace {
constexpr double badgeDiameter = 38;
constexpr double rowSpacing = 12;
constexpr double textSpacing = 2;
constexpr double horizontalPadding = 16;
constexpr double verticalPadding = 14;
// Wider than the Dynamic Island's timers, but still an upper bound and not a fixed width.
constexpr double timerMaximumWidth = 84;
constexpr double checkInLineOpacity = 0.72;
}  // namespace

ui::View LockScreenCard::body() const {
  const ui::View title = ui::Text("توفال · أنت على رأس العمل")
                             .font(ui::Font::subheadline())
                             .bold()
                             .foregroundStyle(ui::Color::white());
  const ui::View checkInLine =
      ui::Text(ui::LocalizedStringKey::formatted("الحضور ", checkInTime(checkIn)))
          .font(ui::Font::caption())
          .foregroundStyle(ui::Color::white().opacity(checkInLineOpacity));
  const ui::View timer = ui::View(ElapsedTimer{checkIn})
                             .font(ui::Font::title3())
                             .bold()
                             .foregroundStyle(brandMint())
                             .frame(ui::FlexibleFrame{.maxWidth = timerMaximumWidth,
                                                      .alignment = ui::Alignment::center});

  // Children are listed in reading order, so the right-to-left environment puts the badge at the
  // right edge and the timer at the left, with the spacer taking the slack between. The
  // environment is applied outermost so that it reaches the whole row, including the text column's
  // leading edge.
  return ui::HStack(
             {.alignment = ui::VerticalAlignment::center, .spacing = rowSpacing},
             Medallion{badgeDiameter},
             ui::VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = textSpacing},
                        title, checkInLine),
             ui::Spacer(), timer)
      .padding(ui::EdgeSet::horizontal, horizontalPadding)
      .padding(ui::EdgeSet::vertical, verticalPadding)
      .environment(&ui::EnvironmentValues::layoutDirection, ui::LayoutDirection::rightToLeft);
}

}  // namespace toval
