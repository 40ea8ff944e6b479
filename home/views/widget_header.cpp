#include "home/views/widget_header.hpp"

#include "home/views/palette.hpp"

namespace toval {

ui::View WidgetHeader::body() const {
  // The letter is 11 points, a little larger than half the badge's 20.
  const ui::View badge =
      ui::ZStack(
          {.alignment = ui::Alignment::center}, ui::Circle().fill(brandGradient()),
          ui::Text("ت").font(ui::Font::system(11)).bold().foregroundStyle(ui::Color::white()))
          .frame(20, 20, ui::Alignment::center)
          .accessibilityHidden(true);

  // No colour of its own: the name takes the foreground in force, the adaptive primary by default.
  const ui::View productName = ui::Text("توفال").font(ui::Font::caption()).bold();

  return ui::HStack({.alignment = ui::VerticalAlignment::center, .spacing = 6}, badge, productName,
                    ui::Spacer(0));
}

}  // namespace toval
