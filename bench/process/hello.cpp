// The floor of a whole process: a C++ hello world on the shared C++ runtime, as every program
// on the machine links it. A data request of the host (timeline, snapshot, placeholder, widgets)
// is measured against it.

#include <iostream>

int main() {
  std::cout << "hello, world\n";
  return 0;
}
