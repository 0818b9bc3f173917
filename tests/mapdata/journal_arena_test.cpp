// The journal's arena: blocks cut from shared chunks never overlap, keep their
// bytes whatever is freed around them, and chunks are reused or given back in
// any order of frees; blocks too large for a chunk work the same.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "mapdata/journal_arena.h"

namespace morvane {
namespace {

struct Held {
    uint8_t* Place;
    size_t Size;
    uint8_t Fill;
};

bool Intact(const Held& held) {
    for (size_t i = 0; i < held.Size; ++i)
        if (held.Place[i] != static_cast<uint8_t>(held.Fill + i))
            return false;
    return true;
}

TEST(JournalArena, BlocksKeepTheirBytesAcrossChunksAndFreesInAnyOrder) {
    std::mt19937 random(2026);
    // Mostly small steps, some on either side of the largest a chunk takes,
    // and a few of several megabytes.
    const size_t sizes[] = {1,
                            7,
                            16,
                            17,
                            200,
                            4096,
                            (size_t{2} << 20) / 16,
                            (size_t{2} << 20) / 16 + 1,
                            700000,
                            (size_t{3} << 20) + 5};
    JournalArena arena;
    std::vector<Held> held;
    uint8_t fill = 0;
    auto allocate = [&](size_t size) {
        auto* place = static_cast<uint8_t*>(arena.Allocate(size));
        ASSERT_EQ(reinterpret_cast<uintptr_t>(place) % JournalArena::Alignment, 0u);
        for (size_t i = 0; i < size; ++i)
            place[i] = static_cast<uint8_t>(fill + i);
        held.push_back({place, size, fill++});
    };
    for (int round = 0; round < 6; ++round) {
        // Enough small blocks to fill a few chunks.
        for (int n = 0; n < 3000; ++n)
            allocate(sizes[random() % 6] * (1 + random() % 4));
        for (const size_t size : sizes)
            allocate(size);
        for (const Held& block : held)
            ASSERT_TRUE(Intact(block)) << "round " << round << ", block of " << block.Size;
        // Free the oldest, the newest and a scattering between.
        for (size_t i = held.size(); i-- > 0;)
            if (i < held.size() / 4 || i > held.size() * 3 / 4 || random() % 3 == 0) {
                arena.Free(held[i].Place, held[i].Size);
                held.erase(held.begin() + static_cast<std::ptrdiff_t>(i));
            }
    }
    for (const Held& block : held) {
        EXPECT_TRUE(Intact(block));
        arena.Free(block.Place, block.Size);
    }
}

// The sanitizer build takes every block from the heap instead.
#ifndef MORVANE_SANITIZE
TEST(JournalArena, AnEmptiedChunkIsUsedAgain) {
    JournalArena arena;
    void* first = arena.Allocate(100);
    arena.Free(first, 100);
    void* again = arena.Allocate(100);
    EXPECT_EQ(again, first) << "the only chunk, emptied, starts over";
    arena.Free(again, 100);
}
#endif

} // namespace
} // namespace morvane
