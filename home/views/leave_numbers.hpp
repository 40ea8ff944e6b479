#pragma once

// The remaining leave balance: one large number with its caption under it. An absent balance or a
// signed-out user shows an em dash instead of a number.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/ui/environment.hpp"
#include "platform/ui/view.hpp"

namespace toval {

// The balance as the widget shows it: its ASCII digits, or an em dash.
std::string leaveBalanceText(std::optional<std::int64_t> leaveRemaining, bool signedOut);

struct LeaveNumbers {
  ui::Environment<&ui::EnvironmentValues::colorScheme> colorScheme;
  std::optional<std::int64_t> leaveRemaining;
  bool signedOut = false;

  ui::View body() const;
};

}  // namespace toval
