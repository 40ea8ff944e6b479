#pragma once

// The home widget's arrangement: a row for the medium family, a column for the small one, built
// from the header, the leave numbers and the attendance line.

#include <cstdint>
#include <optional>

#include "home/data/attendance_line.hpp"
#include "platform/ui/color.hpp"
#include "platform/ui/environment.hpp"
#include "platform/ui/view.hpp"

namespace toval {

struct TovalWidgetLayout {
  ui::Environment<&ui::EnvironmentValues::colorScheme> colorScheme;
  bool isMedium = false;
  AttendanceLine line;
  std::optional<std::int64_t> leaveRemaining;
  bool signedOut = false;

  // The attendance line's colour: a brand green when it reports attendance, secondary otherwise.
  ui::Color lineColor() const;
  ui::View mediumLayout() const;
  ui::View smallLayout() const;
  ui::View body() const;
};

}  // namespace toval
