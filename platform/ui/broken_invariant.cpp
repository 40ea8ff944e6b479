/*
 * Reports a broken invariant on stderr, then aborts the process.
 */
#include "platform/ui/broken_invariant.hpp"

#include <cstdio>
#include <cstdlib>

namespace ui::detail {

void brokenInvariant(std::string_view message) {
  // A string_view need not end in a null character, so its length bounds the print.
  std::fprintf(stderr, "toval ui: broken invariant: %.*s\n", static_cast<int>(message.size()),
               message.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace ui::detail
