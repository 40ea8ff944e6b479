#pragma once

// The live preview's page: plain HTML, CSS and JavaScript, kept as files beside this header
// (preview_page/) and built into the executable, so that the page needs nothing from outside.

#include <string_view>

namespace host {

// Holds "{{token}}" where the run's token goes.
extern const std::string_view previewPageHtml;
extern const std::string_view previewScript;
extern const std::string_view previewStyle;

}  // namespace host
