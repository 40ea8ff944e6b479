/*
 * Reports a fatal contract breach; the view's length bounds the print, since no terminator is
 * guaranteed.
 */
#include "platform/foundation/broken_invariant.hpp"

#include <cstdio>
#include <cstdlib>

namespace foundation {

void brokenInvariant(std::string_view message) {
  std::fprintf(stderr, "broken invariant: %.*s\n", static_cast<int>(message.size()),
               message.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace foundation
