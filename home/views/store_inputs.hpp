#pragma once

// The values of the shared store that change what the home widget shows, for tools that search
// every input it can meet: each shape the balance text can take and each attendance line, with the
// shortest, the usual and the longest time the line shows.

#include "platform/widgetkit/store_inputs.hpp"

namespace toval {

widgetkit::StoreInputs storeInputs();

}  // namespace toval
