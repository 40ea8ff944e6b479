#pragma once

// Snapshots drawn on several threads: each draws in its own world, so the only limit is memory.

#include <cstddef>
#include <functional>

namespace host {

// The threads a run of snapshots uses: the CPUs the process may run on, at most 3.
unsigned drawingThreads();

// Calls work(i) for every i below `count`, spread over `threads` threads (the calling one
// included). Every call runs even when some throw; then the exception of the lowest i is thrown.
void runInParallel(std::size_t count, unsigned threads,
                   const std::function<void(std::size_t)>& work);
// The same, telling each call which of the threads runs it (0 to threads - 1), so that a run can
// keep memory of each thread's own from one call to the next.
void runInParallel(std::size_t count, unsigned threads,
                   const std::function<void(std::size_t item, unsigned worker)>& work);

}  // namespace host
