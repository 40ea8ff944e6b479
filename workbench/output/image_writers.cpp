/*
 * Encodes a batch of drawings to PNG on the calling thread and a few helpers, which draw job
 * indices from one shared counter until none are left. Failures are kept per job and looked at
 * only after the joins, so one bad job does not stop the rest.
 */
#include "workbench/output/image_writers.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/render/drawing_engine.hpp"
#include "workbench/output/atomic_file.hpp"

namespace host {

void writeImages(std::vector<ImageJob>& jobs, std::ostream& progress, std::size_t filesAfter) {
  render::Painter& engine = render::drawingEngine().painter();
  std::atomic<std::size_t> next = 0;
  std::mutex reporting;
  std::size_t written = 0;
  const std::size_t files = static_cast<std::size_t>(std::count_if(
      jobs.begin(), jobs.end(), [](const ImageJob& job) { return !job.file.empty(); }));
  std::vector<std::exception_ptr> failures(jobs.size());
  const auto work = [&] {
    // Each index goes to one thread only, so jobs[i] and failures[i] are written without the lock.
    for (std::size_t i = next++; i < jobs.size(); i = next++) {
      try {
        ImageJob& job = jobs[i];
        job.png = engine.encodePng(*job.drawing, job.size, job.scale);
        if (job.file.empty()) continue;
        writeFileAtomically(job.file, job.png, Keeping::remade);
        // Guards both the count and the stream, so the numbers come out in order.
        const std::lock_guard lock(reporting);
        progress << "[" << ++written << "/" << files + filesAfter << "] "
                 << job.file.filename().string() << "\n";
      } catch (...) {
        failures[i] = std::current_exception();
      }
    }
  };
  constexpr unsigned kMostThreads = 3;
  // hardware_concurrency may return 0, which the clamp raises to 1.
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
  std::vector<std::thread> helpers;
  // Starts at 1 because the caller works too: two jobs get one helper.
  for (unsigned t = 1; t < threads && t < jobs.size(); ++t) helpers.emplace_back(work);
  work();
  for (std::thread& helper : helpers) helper.join();
  // Job order, not time, decides which failure is thrown.
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace host
