#include "workbench/gate/parallel_runs.hpp"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

namespace host {
namespace {

// Each thread holds a text engine (its font map and shaped texts) and the pixels of the images it
// has in hand: about 3.5 MiB drawing the gallery and 5 MiB verifying (the reference's pixels beside
// the drawing's). With three, the examples' gallery peaked at 35-36 MiB (whole process, of its
// 40 MiB aim; 38-41 MiB with four) and verifying them at 39-43 MiB (of 64).
constexpr unsigned kMostDrawingThreads = 3;

}  // namespace

unsigned drawingThreads() {
  // The CPUs this process may run on, not the machine's: a run pinned to two starts two.
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  const int allowed = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
  return std::clamp(static_cast<unsigned>(allowed), 1u, kMostDrawingThreads);
}

void runInParallel(std::size_t count, unsigned threads,
                   const std::function<void(std::size_t item, unsigned worker)>& work) {
  std::atomic<std::size_t> next = 0;
  std::vector<std::exception_ptr> failures(count);
  const auto take = [&](unsigned worker) {
    for (std::size_t i = next++; i < count; i = next++) {
      try {
        work(i, worker);
      } catch (...) {
        failures[i] = std::current_exception();
      }
    }
  };
  const std::size_t helpers = std::min<std::size_t>(std::max(threads, 1u), count) - (count > 0);
  std::vector<std::thread> pool;
  pool.reserve(helpers);
  for (std::size_t t = 0; t < helpers; ++t) pool.emplace_back(take, static_cast<unsigned>(t + 1));
  take(0);
  for (std::thread& thread : pool) thread.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

void runInParallel(std::size_t count, unsigned threads,
                   const std::function<void(std::size_t)>& work) {
  runInParallel(count, threads, [&work](std::size_t i, unsigned) { work(i); });
}

}  // namespace host
