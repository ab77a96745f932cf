#pragma once

#include "work_threads.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <vector>

// Sharing a big conversion among threads. The input is cut into chunks that convert alone;
// each chunk is converted into a buffer, or only measured, and put in its place in the
// result once the chunks before it have told their sizes. So the result is written once, in
// place, by all threads, and a result's room that is never reached is never touched.
namespace porlak::cp932 {

// How a conversion is shared: chunks of about `chunk` bytes or units, on up to `threads`
// threads (the caller's among them).
struct Split {
    std::size_t chunk;
    unsigned threads;
};

// Chunk sizes that keep each chunk's result in the caches on its way to its place and the
// buffers of all threads small beside the text, yet spread the cost of starting threads over
// many chunks: bytes for decoding, units for encoding and the save's check (whose buffers
// all live beside the whole text and its bytes).
inline constexpr std::size_t kDecodeChunk = std::size_t(1) << 18;
inline constexpr std::size_t kEncodeChunk = std::size_t(1) << 16;

// Chunks of `chunk`, and a thread for each core this process may run on.
Split machine_split(std::size_t chunk = kDecodeChunk);

// Asks the kernel for huge pages where a big result will be written: a fault then maps 2 MiB
// at once instead of 4 KiB, and the kernel's work for a fresh result, which otherwise takes
// as long as converting it, shrinks to a tenth.
void prefer_huge_pages(void* begin, std::size_t bytes);

// Lowers `first` to k where k is lower: the first chunk that failed, as the threads find them
// in any order. Read once the threads have ended (or early, only to skip work).
inline void lower_to(std::atomic<std::size_t>& first, std::size_t k)
{
    std::size_t seen = first.load(std::memory_order_relaxed);
    while (k < seen && !first.compare_exchange_weak(seen, k, std::memory_order_relaxed)) {}
}

// Converts chunks [0, count) into one result on up to `threads` threads, each chunk into a
// buffer of `buffer_bytes` first: convert(k, buffer) converts chunk k and returns the size
// of what it wrote (in units of the result), then put(k, start, buffer, size) copies it to
// where it starts in the result, once every chunk before it has told its size. Whoever gets
// there first works the starts out, and each thread copies its own chunks: no thread waits
// for a slow one but when both of its two buffers hold chunks still without a start. Returns
// each chunk's start, and the whole size last. With no buffer (`buffer_bytes` 0), convert
// only measures chunk k and put converts it straight into its place.
std::vector<std::size_t>
place_chunks(std::size_t count, unsigned threads, std::size_t buffer_bytes,
             const std::function<std::size_t(std::size_t k, void* buffer)>& convert,
             const std::function<void(std::size_t k, std::size_t start, const void* buffer, std::size_t size)>& put);

}  // namespace porlak::cp932
