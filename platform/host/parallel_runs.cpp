#include "platform/host/parallel_runs.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

namespace host {
namespace {

// Each thread holds a text engine (its font map and shaped texts) and the pixels of the images it
// has in hand: about 4 MiB drawing the gallery and 5.5 MiB verifying (the reference's pixels
// beside the drawing's). Verifying the examples' suite peaked at 50 MiB with four threads and
// 62 MiB with six (whole process, of a 64 MiB aim), and took 0.18 s against 0.16 s; so four.
constexpr unsigned kMostDrawingThreads = 4;

}  // namespace

unsigned drawingThreads() {
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMostDrawingThreads);
}

void runInParallel(std::size_t count, unsigned threads,
                   const std::function<void(std::size_t)>& work) {
  std::atomic<std::size_t> next = 0;
  std::vector<std::exception_ptr> failures(count);
  const auto take = [&] {
    for (std::size_t i = next++; i < count; i = next++) {
      try {
        work(i);
      } catch (...) {
        failures[i] = std::current_exception();
      }
    }
  };
  const std::size_t helpers = std::min<std::size_t>(std::max(threads, 1u), count) - (count > 0);
  std::vector<std::thread> pool;
  pool.reserve(helpers);
  for (std::size_t t = 0; t < helpers; ++t) pool.emplace_back(take);
  take();
  for (std::thread& thread : pool) thread.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace host
