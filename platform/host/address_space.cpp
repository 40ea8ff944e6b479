#include "platform/host/address_space.hpp"

#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/host/errors.hpp"

namespace host {
namespace {

constexpr std::size_t kMiB = 1024 * 1024;

// Enough for Pango's shaping and Cairo's drawing on a thread; the resolver and layout, which
// recurse with the view tree, run on the main thread, whose stack this does not change.
constexpr std::size_t kThreadStack = 2 * kMiB;

std::optional<std::size_t> softLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  return static_cast<std::size_t>(limit.rlim_cur);
}

// The process's mapped address space, from the first field of /proc/self/statm (in pages).
std::optional<std::size_t> mapped() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  if (!(statm >> pages)) return std::nullopt;
  return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

}  // namespace

void spendLittleAddressSpace() {
  // Without a limit nothing changes: more arenas make the gallery's writers about 5% faster.
  if (!softLimit()) return;
  // Every thread that allocates would otherwise reserve an arena of 64 MiB, up to eight per core.
  ::mallopt(M_ARENA_MAX, 1);
  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) == 0) {
    if (::pthread_attr_setstacksize(&attributes, kThreadStack) == 0)
      ::pthread_setattr_default_np(&attributes);
    ::pthread_attr_destroy(&attributes);
  }
  // Read by GLib when it starts, which is later, when the drawing module loads. Through malloc a
  // failed allocation is reported by GLib's own error path instead of a message and abort.
  ::setenv("G_SLICE", "always-malloc", 0);
}

std::optional<std::size_t> addressSpaceLeft() {
  const auto limit = softLimit();
  if (!limit) return std::nullopt;
  const auto used = mapped();
  if (!used) return std::nullopt;
  return *limit > *used ? *limit - *used : 0;
}

void requireAddressSpace(std::size_t needed, const char* forWhat) {
  const auto left = addressSpaceLeft();
  if (!left || *left >= needed) return;
  const auto mib = [](std::size_t bytes) { return std::to_string((bytes + kMiB - 1) / kMiB); };
  throw RequestError("not enough address space to " + std::string(forWhat) + ": it needs about " +
                     mib(needed) + " MiB more than the " + mib(*softLimit() - *left) +
                     " MiB in use, and the limit (ulimit -v) is " + mib(*softLimit()) + " MiB");
}

}  // namespace host
