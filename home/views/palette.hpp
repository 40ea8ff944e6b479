#pragma once

// The brand colours and the brand gradient that the home widget and the Live Activity share. They
// do not follow the colour scheme: a view that depends on light or dark picks between a palette
// colour and an adaptive platform colour itself.

#include "platform/ui/color.hpp"
#include "platform/ui/shape_style.hpp"

namespace toval {

const ui::Color& brandMint();   // #46D3B0
const ui::Color& brandNavy();   // #0D121C
const ui::Color& brandBlue();   // #2B4777
const ui::Color& brandGreen();  // #0F7B63

// #7F7FD5, #4FB6D8, #46D3B0 spread evenly, top leading to bottom trailing.
const ui::LinearGradient& brandGradient();

}  // namespace toval
