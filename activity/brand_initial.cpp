/*
 * Sets the letter in the caller's font, so one view serves several sizes.
 */
#include "activity/brand_initial.hpp"

#include "home/views/palette.hpp"

namespace toval {

ui::View BrandInitial::body() const {
  return ui::Text("ت").font(font).bold().foregroundStyle(brandMint()).accessibilityLabel("توفال");
}

}  // namespace toval
