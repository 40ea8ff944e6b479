/*
 * Draws a letter on a disc, both scaled from one diameter.
 */
#include "activity/medallion.hpp"

#include "home/views/palette.hpp"

namespace toval {

namespace {
// Diameters of 38 and 30 give letters of 19 and 15.
constexpr double letterSizeRatio = 0.5;
}  // namespace

ui::View Medallion::body() const {
  // The disc comes first so that the letter is drawn over it.
  return ui::ZStack({.alignment = ui::Alignment::center}, ui::Circle().fill(brandGradient()),
                    ui::Text("ت")
                        .font(ui::Font::system(size * letterSizeRatio))
                        .bold()
                        .foregroundStyle(ui::Color::white()))
      .frame(size, size, ui::Alignment::center)
      .accessibilityHidden(true);
}

}  // namespace toval
