#pragma once

#include "platform/foundation/internationalization_engine.hpp"

namespace foundation {

// The process-wide ICU engine, created on first use. Safe from any thread.
InternationalizationEngine& icuEngine();

}  // namespace foundation
