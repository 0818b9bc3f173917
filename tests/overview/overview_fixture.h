#pragma once
// Small statics of any map size and radar colour files, built in the tests.

#include <cstdint>
#include <map>
#include <vector>

#include "mapdata/byte_buffer.h"
#include "mapdata/statics_format.h"
#include "overview/overview_render.h"

namespace morvane::test {

// A 15-bit colour from 5-bit channels.
constexpr uint16_t Rgb15(uint16_t red, uint16_t green, uint16_t blue) {
    return static_cast<uint16_t>((red << 10) | (green << 5) | blue);
}

// Statics of a map of the given size, every block empty until given records.
struct SmallMap {
    SmallMap(uint32_t width, uint32_t height) : Map{width, height, 0} {
        Index.resize(Map.IndexFileSize());
        for (uint32_t block = 0; block < Map.BlockCount(); ++block)
            SetEntry(block, NoValue, NoValue);
    }

    // Appends the records and points the block at them.
    SmallMap& Block(uint32_t block, const std::vector<StaticRecord>& records) {
        SetEntry(block, static_cast<uint32_t>(Data.size()),
                 static_cast<uint32_t>(records.size() * RecordSize));
        for (const StaticRecord& record : records) {
            Data.resize(Data.size() + RecordSize);
            WriteRecord(record, std::span<uint8_t, RecordSize>(
                                    Data.data() + Data.size() - RecordSize, RecordSize));
        }
        return *this;
    }
    // The block holding cell (x, y).
    SmallMap& At(uint32_t x, uint32_t y, const std::vector<StaticRecord>& records) {
        return Block(Map.BlockNumber(x, y), records);
    }
    void SetEntry(uint32_t block, uint32_t offset, uint32_t length) {
        uint8_t* entry = Index.data() + size_t{block} * IndexEntrySize;
        StoreU32(entry, offset);
        StoreU32(entry + 4, length);
        StoreU32(entry + 8, 0);
    }
    StaticsView View() const { return {Index, Data, Map}; }

    MapGeometry Map;
    ByteBuffer Index;
    ByteBuffer Data;
};

// A radar colour file holding the item colours given (graphic -> 16-bit
// value) and entries up to `lastGraphic`; terrain entries are 0.
inline std::vector<uint8_t> RadarFile(const std::map<uint16_t, uint16_t>& items,
                                      uint32_t lastGraphic) {
    std::vector<uint8_t> bytes((0x4000 + size_t{lastGraphic} + 1) * 2, 0);
    for (const auto& [graphic, value] : items)
        StoreU16(bytes.data() + (0x4000 + size_t{graphic}) * 2, value);
    return bytes;
}

} // namespace morvane::test
