#pragma once

// The one way the platform stops on a programming error: a contract that the calling code broke
// (a completion called twice, an environment value read outside a body, a clip closed that was
// never opened). No input can cause one, so nothing can answer it; it is fixed in that code.

#include <string_view>

namespace foundation {

// Prints "broken invariant: <message>" on stderr and aborts, so the fault stops where it happened
// rather than unwinding through code that cannot handle it.
[[noreturn]] void brokenInvariant(std::string_view message);

}  // namespace foundation
