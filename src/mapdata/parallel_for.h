#pragma once
// Work on several cores: the whole-file reads and the script import share
// out numbered pieces of work among a few threads.

#include <cstddef>
#include <functional>

namespace morvane {

// Calls work(i) for every i in [0, count) on up to `threads` threads (the
// caller's among them): each thread takes the next piece when done with one,
// so a thread slowed by a busy machine holds up no other for long. When no
// more threads can be started, those running take every piece. Rethrows the
// first piece's exception, in piece order, after all have run.
void ParallelFor(size_t count, unsigned threads, const std::function<void(size_t)>& work);

} // namespace morvane
