// The C runtime's entry, which goes straight to the platform's extension entry.

#include "workbench/cli/extension_main.hpp"

int main(int argc, char** argv) {
  return NSExtensionMain(argc, argv);
}
