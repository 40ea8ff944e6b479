#pragma once

// The one way widgetkit reports a broken invariant: a contract the widget's own code broke (a
// completion called twice, for example). It cannot be answered, only fixed in that code, so the
// process stops with the message on stderr.

#include <string_view>

namespace widgetkit {

[[noreturn]] void brokenInvariant(std::string_view message);

}  // namespace widgetkit
