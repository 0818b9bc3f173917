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
        while (size > 0 && pendingBytes_ != 0) {
            pending_ |= uint64_t{*data++} << (8 * pendingBytes_);
            --size;
            if (++pendingBytes_ == 8)
                Mix();
        }
        for (; size >= 8; data += 8, size -= 8) {
            std::memcpy(&pending_, data, 8); // byte order only has to be the same every time
            Mix();
        }
        for (; size > 0; --size)
            pending_ |= uint64_t{*data++} << (8 * pendingBytes_++);
    }

    uint64_t Value() const {
        uint64_t value = (state_ ^ pending_ ^ length_) * Multiplier;
        return value ^ (value >> 29);
    }

private:
    static constexpr uint64_t Multiplier = 0x9E3779B97F4A7C15ull;

    void Mix() {
        state_ = (state_ ^ pending_) * Multiplier;
        state_ ^= state_ >> 32;
        pending_ = 0;
        pendingBytes_ = 0;
    }

    uint64_t state_ = 0x243F6A8885A308D3ull;
    uint64_t pending_ = 0;
    unsigned pendingBytes_ = 0;
    uint64_t length_ = 0;
};

} // namespace morvane
