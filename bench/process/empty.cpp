// The floor of a whole process: a C++ program that starts and ends. A data request of the host
// (timeline, snapshot, placeholder, widgets) is measured against it.

int main() {
  return 0;
}
