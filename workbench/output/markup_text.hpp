#pragma once

// Text put into HTML and XML: the five characters that mean markup as entities, and, for XML,
// the control characters it cannot carry as U+FFFD.

#include <string>
#include <string_view>

namespace host {

std::string markupEscaped(std::string_view text);

}  // namespace host
