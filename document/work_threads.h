#pragma once

#include <cstddef>
#include <functional>

// Sharing work among threads, for the passes over a whole text or file that memory bounds.
namespace porlak {

// The cores this process may run on (taskset or a container's share can allow fewer than
// the machine has).
unsigned usable_cores();

// Threads for a pass over `size` bytes that memory bounds: one for each `part` bytes, no more
// than eight (more don't read memory faster) and no more than the cores.
unsigned memory_bound_threads(std::size_t size, std::size_t part = std::size_t(16) << 20);

// Runs work(worker) on the caller as worker 0 and on up to wanted - 1 threads more; where
// the system has no thread to spare, on the ones started so far.
void run_on_threads(std::size_t wanted, const std::function<void(unsigned worker)>& work);

// Runs job(chunk, worker) for every chunk in [first, count), handed out in order, on up to
// `threads` threads; worker numbers the thread, from 0 (the caller) to threads - 1. Fewer
// threads run where the system has none to spare.
void run_chunks(std::size_t first, std::size_t count, unsigned threads,
                const std::function<void(std::size_t chunk, unsigned worker)>& job);

}  // namespace porlak
