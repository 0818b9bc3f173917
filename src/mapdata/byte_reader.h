#pragma once
// The one way binary data from outside is read: little-endian values composed
// from single bytes, and every length checked against what remains first.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "mapdata/statics_format.h"

namespace morvane {

class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes, size_t position = 0)
        : bytes_(bytes), position_(position) {}

    size_t Position() const { return position_; }
    size_t Remaining() const { return position_ <= bytes_.size() ? bytes_.size() - position_ : 0; }
    bool Has(size_t count) const { return count <= Remaining(); }

    // Moves to an absolute position; false (and no move) when it lies past the end.
    bool Seek(size_t position) {
        if (position > bytes_.size())
            return false;
        position_ = position;
        return true;
    }

    std::optional<uint8_t> U8() {
        if (!Has(1))
            return std::nullopt;
        return bytes_[position_++];
    }

    std::optional<uint16_t> U16() {
        if (!Has(2))
            return std::nullopt;
        uint16_t value = ComposeU16(bytes_[position_], bytes_[position_ + 1]);
        position_ += 2;
        return value;
    }

    std::optional<uint32_t> U32() {
        if (!Has(4))
            return std::nullopt;
        uint32_t value = ComposeU32(bytes_[position_], bytes_[position_ + 1], bytes_[position_ + 2],
                                    bytes_[position_ + 3]);
        position_ += 4;
        return value;
    }

    // The next count bytes, or nothing when fewer remain.
    std::optional<std::span<const uint8_t>> Bytes(size_t count) {
        if (!Has(count))
            return std::nullopt;
        auto view = bytes_.subspan(position_, count);
        position_ += count;
        return view;
    }

private:
    std::span<const uint8_t> bytes_;
    size_t position_;
};

} // namespace morvane
