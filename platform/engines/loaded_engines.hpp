#pragma once

// The executable's engines, each loaded from its module the first time a run asks for it (see
// engines.hpp): a data request without --locale or --time-zone loads none.

namespace host {

// Hands the platform the loaded engines; called once, by the process entry, before any thread.
void useLoadedEngines();

}  // namespace host
