#pragma once

// Timeline(entries:policy:): the entries a provider hands the host and when to ask again.

#include <utility>
#include <vector>

#include "platform/widgetkit/timeline_entry.hpp"
#include "platform/widgetkit/widget_configuration.hpp"

namespace widgetkit {

template <TimelineEntry Entry>
struct Timeline {
  Timeline(std::vector<Entry> entryList, TimelineReloadPolicy reloadPolicy)
      : entries(std::move(entryList)), policy(std::move(reloadPolicy)) {}

  std::vector<Entry> entries;
  TimelineReloadPolicy policy;

  friend bool operator==(const Timeline&, const Timeline&) = default;
};

}  // namespace widgetkit
