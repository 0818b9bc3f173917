/*
 * Shares out numbered pieces of work among threads through one atomic counter: each thread takes
 * the next number until the counter passes count. Each piece's exception is stored under its
 * number and rethrown only after every thread has joined, lowest number first. ThreadsFor gives
 * the thread count to pass in.
 */
#include "mapdata/parallel_for.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace morvane {

unsigned ThreadsFor(uint64_t work, uint64_t perThread, unsigned most) {
    const unsigned processors = std::max(std::thread::hardware_concurrency(), 1u);
    // For example, 1000 units at 300 per thread on 8 processors gives 1000 / 300 = 3 threads.
    return static_cast<unsigned>(
        std::clamp<uint64_t>(work / perThread, 1, std::max(std::min(processors, most), 1u)));
}

void ParallelFor(size_t count, unsigned threads, const std::function<void(size_t)>& work) {
    std::vector<std::exception_ptr> failures(count);
    std::atomic<size_t> next = 0;
    auto take = [&] {
        for (size_t i = next++; i < count; i = next++) {
            try {
                work(i);
            } catch (...) {
                failures[i] = std::current_exception();
            }
        }
    };
    {
        // The jthreads join when this block ends, so failures is read only after every piece has
        // run.
        std::vector<std::jthread> helpers;
        try {
            // The count starts at 1 because the calling thread works too, in take() below.
            for (size_t i = 1; i < std::min<size_t>(threads, count); ++i)
                helpers.emplace_back(take);
        } catch (const std::system_error&) {
            // No more threads to be had.
        }
        take();
    }
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

} // namespace morvane
