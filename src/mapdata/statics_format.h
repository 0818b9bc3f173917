#pragma once
// The statics files: the 12-byte index entry and the 7-byte item record. All
// multi-byte values are little-endian and are composed from and split into
// single bytes, whatever the machine's order.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "mapdata/map_geometry.h"

namespace morvane {

inline constexpr size_t RecordSize = 7;
inline constexpr uint32_t ItemIdBase = 0x4000;
inline constexpr uint32_t NoValue = 0xFFFFFFFF;

constexpr uint16_t ComposeU16(uint8_t lo, uint8_t hi) {
    return static_cast<uint16_t>(uint32_t{lo} | (uint32_t{hi} << 8));
}

constexpr uint32_t ComposeU32(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    return uint32_t{b0} | (uint32_t{b1} << 8) | (uint32_t{b2} << 16) | (uint32_t{b3} << 24);
}

// Writes value low byte first at dest[0..1] / dest[0..3].
inline void StoreU16(uint8_t* dest, uint16_t value) {
    dest[0] = static_cast<uint8_t>(value & 0xFF);
    dest[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

inline void StoreU32(uint8_t* dest, uint32_t value) {
    dest[0] = static_cast<uint8_t>(value & 0xFF);
    dest[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    dest[2] = static_cast<uint8_t>((value >> 16) & 0xFF);
    dest[3] = static_cast<uint8_t>((value >> 24) & 0xFF);
}

struct IndexEntry {
    uint32_t Offset = NoValue;
    uint32_t Length = NoValue;
    uint32_t Extra = 0;

    // A block holds no statics when any one of these holds; nothing else counts.
    constexpr bool IsEmpty() const { return Offset == NoValue || Length == 0 || Length == NoValue; }
};

// Reads the entry at entry[0..11].
inline IndexEntry ReadIndexEntry(std::span<const uint8_t, IndexEntrySize> e) {
    return IndexEntry{ComposeU32(e[0], e[1], e[2], e[3]), ComposeU32(e[4], e[5], e[6], e[7]),
                      ComposeU32(e[8], e[9], e[10], e[11])};
}

struct StaticRecord {
    uint16_t Graphic = 0;
    uint8_t CellX = 0;
    uint8_t CellY = 0;
    int8_t Z = 0;
    uint16_t Color = 0;

    friend bool operator==(const StaticRecord&, const StaticRecord&) = default;
};

// A record on its way into the statics, with the block it goes to.
struct PlacedRecord {
    uint32_t Block = 0;
    StaticRecord Record;
};

// Asks the processor to fetch the first bytes of data[offset, offset + length)
// ahead of their use: every line, up to a few (a block's records rarely fill
// more). Does nothing for an empty range or one that starts outside the data.
//
// Always inlined: GCC takes a function that only reads and prefetches for one
// without effects, and drops every call to it that it has not inlined.
[[gnu::always_inline]] inline void PrefetchRange(std::span<const uint8_t> data, size_t offset,
                                                 size_t length) {
    if (length == 0 || offset >= data.size())
        return;
    const size_t last = offset + std::min<size_t>({length, 256, data.size() - offset}) - 1;
    for (size_t line = offset; line <= last; line += 64)
        __builtin_prefetch(data.data() + line);
    __builtin_prefetch(data.data() + last);
}

// PrefetchRange for a block's records, as its index entry gives them: blocks
// lie anywhere in the data file, and a whole-map pass that reads one after the
// other otherwise waits on memory for each. Does nothing for a block outside
// the index. Always inlined, as PrefetchRange.
[[gnu::always_inline]] inline void PrefetchBlockRecords(std::span<const uint8_t> index,
                                                        std::span<const uint8_t> data,
                                                        uint32_t block) {
    const size_t at = size_t{block} * IndexEntrySize;
    if (at + IndexEntrySize > index.size())
        return;
    PrefetchRange(data, ComposeU32(index[at], index[at + 1], index[at + 2], index[at + 3]),
                  ComposeU32(index[at + 4], index[at + 5], index[at + 6], index[at + 7]));
}

// Asks for a block's index entry to be fetched: for a pass that goes across
// block columns, where each entry lies on a line of its own, a little ahead
// of PrefetchBlockRecords, which reads the entry.
[[gnu::always_inline]] inline void PrefetchIndexEntry(std::span<const uint8_t> index,
                                                      uint32_t block) {
    const size_t at = size_t{block} * IndexEntrySize;
    if (at + IndexEntrySize <= index.size())
        __builtin_prefetch(index.data() + at);
}

// Inline: the whole-map tools read and write millions of records.
inline StaticRecord ReadRecord(std::span<const uint8_t, RecordSize> b) {
    return StaticRecord{ComposeU16(b[0], b[1]), b[2], b[3], static_cast<int8_t>(b[4]),
                        ComposeU16(b[5], b[6])};
}

inline void WriteRecord(const StaticRecord& record, std::span<uint8_t, RecordSize> b) {
    StoreU16(&b[0], record.Graphic);
    b[2] = record.CellX;
    b[3] = record.CellY;
    b[4] = static_cast<uint8_t>(record.Z);
    StoreU16(&b[5], record.Color);
}

// The number the item list shows and the filter list stores: Graphic + 0x4000.
constexpr uint32_t ItemIdOf(uint16_t graphic) {
    return uint32_t{graphic} + ItemIdBase;
}
// The graphic an item ID stands for, (id - 0x4000) modulo 65536.
constexpr uint16_t GraphicOfItemId(uint32_t itemId) {
    return static_cast<uint16_t>((itemId - ItemIdBase) & 0xFFFF);
}

} // namespace morvane
