// libFuzzer's start-up hook for the targets that format or check locales and zones: the platform
// is handed ICU, linked in, as a test's main hands it over.

#include "platform/foundation/icu/icu_engine.hpp"

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  foundation::useInternationalization(foundation::icuEngine());
  return 0;
}
