// The internationalization module: ICU's locales, zones and date formatting for the executable.

#include "platform/foundation/icu/icu_engine.hpp"
#include "platform/host/modules/engines.hpp"

extern "C" __attribute__((visibility("default"))) foundation::InternationalizationEngine*
toval_internationalization_engine(int interfaceVersion) {
  return interfaceVersion == host::moduleInterfaceVersion ? &foundation::icuEngine() : nullptr;
}
