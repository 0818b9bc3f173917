#include "mapdata/byte_buffer.h"

#include <sys/mman.h>

namespace morvane::large_pages {

void* Map(size_t bytes) {
    // One huge page more than asked, so that an aligned run can be cut out.
    const size_t mapped = bytes + HugePage;
    void* start =
        ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED)
        throw std::bad_alloc();
    const auto first = reinterpret_cast<uintptr_t>(start);
    const uintptr_t aligned = (first + HugePage - 1) / HugePage * HugePage;
    if (aligned > first)
        ::munmap(start, aligned - first);
    if (const size_t tail = first + mapped - (aligned + bytes); tail > 0)
        ::munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    // Only advice: without huge pages the buffer works the same.
    ::madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void Unmap(void* place, size_t bytes) {
    ::munmap(place, bytes);
}

} // namespace morvane::large_pages
