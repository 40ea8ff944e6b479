#include "workbench/cli/extension_main.hpp"

#include <string>
#include <vector>

#include "platform/host/address_space.hpp"
#include "platform/widgetkit/widget_bundle.hpp"
#include "workbench/cli/command_line.hpp"

namespace {

// The command line of this process, kept from the entry until the bundle is handed over.
std::vector<std::string>& processArguments() {
  static std::vector<std::string> arguments;
  return arguments;
}

int runHost(const std::vector<widgetkit::WidgetDescription>& widgets) {
  return host::runCommandLine(processArguments(), widgets);
}

}  // namespace

extern "C" int NSExtensionMain(int argc, char** argv) {
  host::spendLittleAddressSpace();
  processArguments().assign(argv + (argc > 0 ? 1 : 0), argv + argc);
  widgetkit::installHostRunner(&runHost);
  extensionMain();
  return widgetkit::lastHostStatus();
}
