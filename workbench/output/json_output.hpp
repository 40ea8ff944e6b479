#pragma once

// The JSON shapes the host prints for entries, timelines and the bundle's widgets.

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/host/host_world.hpp"
#include "platform/widgetkit/widget_configuration.hpp"

namespace host {

// Dates as ISO-8601 UTC with milliseconds; absent values as null.
nlohmann::ordered_json entryValue(const widgetkit::ErasedEntry& entry);
std::string entryJson(const widgetkit::ErasedEntry& entry);
std::string timelineJson(const widgetkit::ErasedTimeline& timeline);
std::string widgetsJson(const std::vector<widgetkit::WidgetDescription>& widgets,
                        const HostWorld& world);

}  // namespace host
