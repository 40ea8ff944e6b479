// The internationalization module: ICU's date formatting and locale data for the executable.

#include "platform/foundation/icu/icu_engine.hpp"
#include "platform/host/modules/module_error.hpp"
#include "platform/host/modules/module_interface.hpp"

namespace {

using host::guarded;
using host::ModuleError;

const host::InternationalizationTable table{
    .format =
        [](foundation::Date date, foundation::DateStyle dateStyle, foundation::TimeStyle timeStyle,
           const std::string& localeIdentifier, const std::string& zoneIdentifier,
           ModuleError& error) {
          return guarded(error, [&] {
            return foundation::icuEngine().format(date, dateStyle, timeStyle, localeIdentifier,
                                                  zoneIdentifier);
          });
        },
    .formattersBuilt = [] { return foundation::icuEngine().formattersBuilt(); },
    .defaultLocaleIdentifier =
        [](ModuleError& error) {
          return guarded(error, [] { return foundation::icuEngine().defaultLocaleIdentifier(); });
        },
    .localeIdentifierForLanguageTag =
        [](std::string_view tag, ModuleError& error) {
          return guarded(
              error, [&] { return foundation::icuEngine().localeIdentifierForLanguageTag(tag); });
        },
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const void* toval_internationalization_module(
    int interfaceVersion) {
  return interfaceVersion == host::moduleInterfaceVersion ? &table : nullptr;
}
