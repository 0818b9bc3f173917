#pragma once
// Memory for the edit journal's steps. Editing one block at a time makes a
// step of a few hundred bytes per click, kept for as long as the history
// reaches back; from the ordinary heap each one costs an allocation and, as
// the history grows, page faults. Small blocks are cut one after the other
// from chunks of one huge page instead, and a chunk goes back to the system
// when the last block cut from it is freed (a few emptied chunks are kept for
// the next steps: fresh pages cost a fault each). Larger blocks are allocated
// on their own.

#include <array>
#include <cstddef>
#include <cstdint>

namespace morvane {

class JournalArena {
public:
    // Every block is aligned to this.
    static constexpr size_t Alignment = 16;

    JournalArena() = default;
    JournalArena(const JournalArena&) = delete;
    JournalArena& operator=(const JournalArena&) = delete;
    JournalArena(JournalArena&& other) noexcept;
    JournalArena& operator=(JournalArena&& other) noexcept;
    // Every block must have been freed.
    ~JournalArena();

    // At least `bytes` (> 0) of uninitialised memory; throws std::bad_alloc.
    void* Allocate(size_t bytes);
    // Gives back a block with the size it was allocated with.
    void Free(void* block, size_t bytes);

private:
    struct Chunk;
    static constexpr size_t KeptSpares = 4;
    Chunk* NewChunk();

    Chunk* current_ = nullptr;
    std::array<Chunk*, KeptSpares> spares_{};
    size_t spareCount_ = 0;
};

} // namespace morvane
