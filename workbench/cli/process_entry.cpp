// The C runtime's entry: it hands the platform the engines it loads from its modules, then goes
// straight to the platform's extension entry.

#include "platform/engines/loaded_engines.hpp"
#include "workbench/cli/extension_main.hpp"

int main(int argc, char** argv) {
  host::useLoadedEngines();
  return NSExtensionMain(argc, argv);
}
