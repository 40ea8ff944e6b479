#pragma once

// What the widgets will make of their stored inputs (the shared store) and of a state record, as
// the widgets' own readers explain it, in the two forms `doctor` prints.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/widgetkit/finding.hpp"
#include "platform/widgetkit/widget_configuration.hpp"

namespace host {

// {"schemaVersion", "findings": [{"severity", "subject", "code", "message", "stored", "shown"}]}
std::string findingsJson(const std::vector<widgetkit::Finding>& findings);
// One line a finding: "warning  widget_leave: ... [leave-not-a-number]".
std::string findingsText(const std::vector<widgetkit::Finding>& findings);

}  // namespace host
