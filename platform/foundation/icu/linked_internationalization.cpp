// The engine of programs that link ICU in. A file of its own, so that the executable's module,
// which takes icuEngine() from this library, does not take this definition with it.

#include "platform/foundation/icu/icu_engine.hpp"

namespace foundation {

InternationalizationEngine& internationalization() {
  return icuEngine();
}

}  // namespace foundation
