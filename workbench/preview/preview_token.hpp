#pragma once

// The run's secret: made once when the preview starts, carried by the served page's changes.

#include <string>
#include <string_view>

namespace host {

// 128 bits from the system's random source, as hex.
std::string newPreviewToken();

// In time that does not depend on where the texts differ.
bool sameSecret(std::string_view a, std::string_view b);

}  // namespace host
