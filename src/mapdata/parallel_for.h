#pragma once
// Work on several cores: the whole-map passes (file reads, script import,
// area move, appends, the overview) share out numbered pieces of work among a
// few threads.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>

namespace morvane {

// Calls work(i) for every i in [0, count) on up to `threads` threads (the
// caller's among them): each thread takes the next piece when done with one,
// so a thread slowed by a busy machine holds up no other for long. When no
// more threads can be started, those running take every piece. Rethrows the
// first piece's exception, in piece order, after all have run.
void ParallelFor(size_t count, unsigned threads, const std::function<void(size_t)>& work);

// The threads for `work` units of which a thread is worth starting only for
// `perThread`: one per perThread units, at least one, at most the machine's
// processors and `most`.
unsigned ThreadsFor(uint64_t work, uint64_t perThread,
                    unsigned most = std::numeric_limits<unsigned>::max());

} // namespace morvane
