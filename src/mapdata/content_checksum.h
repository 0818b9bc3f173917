#pragma once
// A fast 64-bit checksum of a file's content, fed in pieces of any size: the
// same bytes give the same value however they were split. It tells a complete
// new file from a partial or different one; it is no defence against intent.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace morvane {

class ContentChecksum {
public:
    void Add(const uint8_t* data, size_t size) {
        length_ += size;
        if (pendingBytes_ > 0) {
            const size_t taken = size < Block - pendingBytes_ ? size : Block - pendingBytes_;
            std::memcpy(pending_ + pendingBytes_, data, taken);
            pendingBytes_ += taken;
            data += taken;
            size -= taken;
            if (pendingBytes_ < Block)
                return;
            Mix(pending_);
            pendingBytes_ = 0;
        }
        for (; size >= Block; data += Block, size -= Block)
            Mix(data);
        std::memcpy(pending_, data, size);
        pendingBytes_ = size;
    }

    uint64_t Value() const {
        uint8_t tail[Block] = {};
        std::memcpy(tail, pending_, pendingBytes_);
        uint64_t value = length_;
        for (size_t lane = 0; lane < Lanes; ++lane) {
            value = (value ^ state_[lane] ^ Word(tail, lane)) * Multiplier;
            value ^= value >> 29;
        }
        return value;
    }

private:
    // Four independent lanes of eight bytes each: their multiplications
    // overlap, so that a whole map's files are summed at memory speed.
    static constexpr size_t Lanes = 4;
    static constexpr size_t Block = Lanes * 8;
    static constexpr uint64_t Multiplier = 0x9E3779B97F4A7C15ull;

    static uint64_t Word(const uint8_t* block, size_t lane) {
        uint64_t word;
        std::memcpy(&word, block + lane * 8, 8); // byte order only has to be the same every time
        return word;
    }

    void Mix(const uint8_t* block) {
        for (size_t lane = 0; lane < Lanes; ++lane) {
            uint64_t& state = state_[lane];
            state = (state ^ Word(block, lane)) * Multiplier;
            state ^= state >> 32;
        }
    }

    uint64_t state_[Lanes] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull,
                              0x082EFA98EC4E6C89ull};
    uint8_t pending_[Block] = {};
    size_t pendingBytes_ = 0;
    uint64_t length_ = 0;
};

} // namespace morvane
