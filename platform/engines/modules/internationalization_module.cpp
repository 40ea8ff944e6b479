// The internationalization module: ICU's locales, zones and date formatting for the executable.

#include <unicode/uclean.h>

#include "platform/engines/engines.hpp"
#include "platform/foundation/icu/icu_engine.hpp"

namespace {

// ICU keeps its caches until u_cleanup(). The executable closes this module once the drawing
// libraries come in; cleaning up then hands their memory to the drawing. Made when the module is
// opened, so it is destroyed after the engine, which is made on first use.
struct ICUCleanupOnClose {
  ICUCleanupOnClose() = default;
  ICUCleanupOnClose(const ICUCleanupOnClose&) = delete;
  ICUCleanupOnClose& operator=(const ICUCleanupOnClose&) = delete;
  ~ICUCleanupOnClose() { u_cleanup(); }
} cleanupOnClose;

}  // namespace

extern "C" __attribute__((visibility("default"))) foundation::InternationalizationEngine*
toval_internationalization_engine(int interfaceVersion) {
  return interfaceVersion == host::moduleInterfaceVersion ? &foundation::icuEngine() : nullptr;
}
