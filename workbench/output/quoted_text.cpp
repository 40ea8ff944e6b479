#include "workbench/output/quoted_text.hpp"

#include "platform/widgetkit/finding.hpp"

namespace host {

// The escaping findings use for stored bytes, so every quote of outside text reads alike.
std::string quotedInput(std::string_view text) {
  return widgetkit::quotedStored(text, longestQuote);
}

}  // namespace host
