/*
 * Hands a bundle's widget descriptions to the installed runner, on the caller's thread, and keeps
 * the status it returns. Both live in process-wide atomics, so the runner must be installed before
 * runHost, and lastHostStatus read after it.
 */
#include "platform/widgetkit/widget_bundle.hpp"

#include <atomic>
#include <cstdio>

namespace widgetkit {
namespace {
std::atomic<HostRunner> installedRunner{nullptr};
std::atomic<int> status{0};
}  // namespace

void installHostRunner(HostRunner runner) {
  installedRunner.store(runner);
}

int lastHostStatus() {
  return status.load();
}

namespace detail {
void runHost(const std::vector<WidgetDescription>& widgets) {
  // Loaded once, so the null check and the call use the same runner even if another thread swaps
  // it.
  const HostRunner runner = installedRunner.load();
  if (runner == nullptr) {
    std::fputs(
        "widgetkit: no widget host is installed; the extension must be started by its host, "
        "which installs one with widgetkit::installHostRunner before calling the extension's "
        "main\n",
        stderr);
    status.store(noHostStatus);
    return;
  }
  status.store(runner(widgets));
}
}  // namespace detail

}  // namespace widgetkit
