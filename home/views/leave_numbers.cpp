/*
 * Turns a leave balance into display text and lays that text out as a large number above its
 * caption. The text is made in the free function leaveBalanceText, so other code can quote exactly
 * what body draws.
 */
#include "home/views/leave_numbers.hpp"

#include <array>
#include <charconv>
#include <string>

#include "home/views/palette.hpp"

namespace toval {

namespace {

constexpr const char* emDash = "\u2014";

}  // namespace

std::string leaveBalanceText(std::optional<std::int64_t> leaveRemaining, bool signedOut) {
  if (signedOut) return emDash;
  if (!leaveRemaining) return emDash;
  // to_chars ignores the locale: ASCII digits, a leading hyphen-minus, no grouping.
  std::array<char, 24> digits{};
  // The longest value, the lowest 64-bit integer, takes 20 characters with its sign, so 24 always
  // suffice and the error code goes unchecked. to_chars writes no terminator, so end alone marks
  // the length.
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), *leaveRemaining).ptr;
  return std::string(digits.data(), end);
}

ui::View LeaveNumbers::body() const {
  const ui::Color numberColor =
      colorScheme == ui::ColorScheme::dark ? ui::Color::primary() : brandBlue();

  const ui::View number =
      ui::Text::verbatim(leaveBalanceText(leaveRemaining, signedOut))
          .font(ui::Font::system(ui::Font::TextStyle::largeTitle, ui::Font::Design::rounded,
                                 ui::Font::Weight::bold))
          .minimumScaleFactor(0.6)
          .lineLimit(1)
          .foregroundStyle(numberColor);

  const ui::View caption = ui::Text("رصيد الإجازة")
                               .font(ui::Font::caption())
                               .foregroundStyle(ui::HierarchicalShapeStyle::secondary);

  return ui::VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 0}, number, caption);
}

}  // namespace toval
