#include "mapdata/journal_arena.h"

#include <new>
#include <utility>

#include "mapdata/byte_buffer.h"

namespace morvane {

namespace {

constexpr size_t ChunkSize = large_pages::HugePage;
// Blocks above this are allocated on their own, so that a chunk holds many.
constexpr size_t LargestInChunk = ChunkSize / 16;
// In the sanitizer build every block comes from the heap, where
// AddressSanitizer watches its bounds.
#ifdef MORVANE_SANITIZE
constexpr bool UseChunks = false;
#else
constexpr bool UseChunks = true;
#endif

size_t RoundUp(size_t bytes) {
    return (bytes + JournalArena::Alignment - 1) / JournalArena::Alignment *
           JournalArena::Alignment;
}

} // namespace

// Lies at the start of its chunk, which is aligned to its size: a block finds
// its chunk by rounding its address down.
struct JournalArena::Chunk {
    size_t Used; // bytes from the chunk's start, this header included
    size_t Live; // blocks cut from it and not yet freed
};

namespace {
constexpr size_t ChunkHeader = (sizeof(size_t) * 2 + JournalArena::Alignment - 1) /
                               JournalArena::Alignment * JournalArena::Alignment;
} // namespace

JournalArena::JournalArena(JournalArena&& other) noexcept
    : current_(std::exchange(other.current_, nullptr)), spares_(other.spares_),
      spareCount_(std::exchange(other.spareCount_, 0)) {}

JournalArena& JournalArena::operator=(JournalArena&& other) noexcept {
    std::swap(current_, other.current_);
    std::swap(spares_, other.spares_);
    std::swap(spareCount_, other.spareCount_);
    return *this;
}

JournalArena::~JournalArena() {
    if (current_)
        large_pages::Unmap(current_, ChunkSize);
    for (size_t i = 0; i < spareCount_; ++i)
        large_pages::Unmap(spares_[i], ChunkSize);
}

JournalArena::Chunk* JournalArena::NewChunk() {
    void* place = spareCount_ > 0 ? spares_[--spareCount_] : large_pages::Map(ChunkSize);
    return ::new (place) Chunk{ChunkHeader, 0};
}

void* JournalArena::Allocate(size_t bytes) {
    const size_t size = RoundUp(bytes);
    if (!UseChunks || size > LargestInChunk) {
        if (size >= large_pages::Threshold)
            return large_pages::Map(large_pages::RoundUp(size));
        return ::operator new (size, std::align_val_t{Alignment});
    }
    if (!current_ || current_->Used + size > ChunkSize) {
        if (current_ && current_->Live == 0)
            current_->Used = ChunkHeader;
        else // a full chunk still in use is given back by its last Free
            current_ = NewChunk();
    }
    void* block = reinterpret_cast<char*>(current_) + current_->Used;
    current_->Used += size;
    ++current_->Live;
    return block;
}

void JournalArena::Free(void* block, size_t bytes) {
    const size_t size = RoundUp(bytes);
    if (!UseChunks || size > LargestInChunk) {
        if (size >= large_pages::Threshold)
            large_pages::Unmap(block, large_pages::RoundUp(size));
        else
            ::operator delete (block, std::align_val_t{Alignment});
        return;
    }
    auto* chunk =
        reinterpret_cast<Chunk*>(reinterpret_cast<uintptr_t>(block) & ~uintptr_t{ChunkSize - 1});
    if (--chunk->Live > 0)
        return;
    if (chunk == current_)
        chunk->Used = ChunkHeader;
    else if (spareCount_ < KeptSpares)
        spares_[spareCount_++] = chunk;
    else
        large_pages::Unmap(chunk, ChunkSize);
}

} // namespace morvane
