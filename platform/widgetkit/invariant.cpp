/*
 * Prints the message by its length, since a string_view may lack a terminator, and flushes before
 * aborting.
 */
#include "platform/widgetkit/invariant.hpp"

#include <cstdio>
#include <cstdlib>

namespace widgetkit {

void brokenInvariant(std::string_view message) {
  std::fprintf(stderr, "widgetkit: broken invariant: %.*s\n", static_cast<int>(message.size()),
               message.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace widgetkit
