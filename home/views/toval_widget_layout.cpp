#include "home/views/toval_widget_layout.hpp"

#include "home/views/leave_numbers.hpp"
#include "home/views/palette.hpp"
#include "home/views/widget_header.hpp"

namespace toval {

ui::Color TovalWidgetLayout::lineColor() const {
  if (!line.positive) return ui::Color::secondary();
  if (colorScheme == ui::ColorScheme::dark) return brandMint();
  return brandGreen();
}

ui::View TovalWidgetLayout::mediumLayout() const {
  // The spacers centre the numbers vertically; the column is as wide as the numbers need.
  const ui::View leaveColumn = ui::VStack(
      {.alignment = ui::HorizontalAlignment::leading, .spacing = 0}, ui::Spacer(0),
      LeaveNumbers{.leaveRemaining = leaveRemaining, .signedOut = signedOut}, ui::Spacer(0));

  // No line limit on either text: a long line wraps rather than being cut.
  const ui::View statusColumn =
      ui::VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 6}, WidgetHeader(),
                 ui::Spacer(0),
                 ui::Text(line.text)
                     .font(ui::Font::subheadline().weight(ui::Font::Weight::semibold))
                     .foregroundStyle(lineColor()),
                 ui::Text("اضغط لتسجيل الحضور")
                     .font(ui::Font::caption())
                     .foregroundStyle(ui::HierarchicalShapeStyle::secondary))
          .frame(ui::FlexibleFrame{.maxWidth = ui::infinity, .alignment = ui::Alignment::leading});

  return ui::HStack({.alignment = ui::VerticalAlignment::center, .spacing = 14}, leaveColumn,
                    ui::Divider(), statusColumn);
}

ui::View TovalWidgetLayout::smallLayout() const {
  // The font is written into the environment so both candidates are measured in it.
  const ui::View attendance =
      ui::ViewThatFits(ui::AxisSet::horizontal, ui::Text(line.text).lineLimit(1),
                       ui::Text(line.shortText).lineLimit(1))
          .font(ui::Font::caption().weight(ui::Font::Weight::semibold))
          .foregroundStyle(lineColor());

  return ui::VStack(
      {.alignment = ui::HorizontalAlignment::leading, .spacing = 4}, WidgetHeader(), ui::Spacer(0),
      LeaveNumbers{.leaveRemaining = leaveRemaining, .signedOut = signedOut}, attendance);
}

ui::View TovalWidgetLayout::body() const {
  if (isMedium) return mediumLayout();
  return smallLayout();
}

}  // namespace toval
