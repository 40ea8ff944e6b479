// The internationalization module: ICU's date formatting and locale data for the executable.

#include "platform/foundation/icu/icu_engine.hpp"
#include "platform/host/modules/module_interface.hpp"

extern "C" __attribute__((visibility("default"))) void* toval_internationalization_engine(
    int interfaceVersion) {
  if (interfaceVersion != host::moduleInterfaceVersion) return nullptr;
  return &foundation::icuEngine();
}
