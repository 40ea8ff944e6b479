#pragma once

// What the home widget will make of the shared store, key by key, for the host's `doctor`: every
// fall-back loadEntry takes, with what was stored and what the widget shows instead, keys that
// are near misses of the ones it reads, and a container or store that is missing or unreadable.
// It reads the store through loadEntry itself, so it explains the reader's own decisions; like
// loadEntry, it never writes.

#include <vector>

#include "platform/widgetkit/finding.hpp"

namespace toval {

std::vector<widgetkit::Finding> storeFindings();

}  // namespace toval
