#pragma once

// The one way the toolkit stops on a programming error that no input can cause.

#include <string_view>

namespace ui::detail {

// Prints "toval ui: broken invariant: <message>" on stderr and aborts.
[[noreturn]] void brokenInvariant(std::string_view message);

}  // namespace ui::detail
