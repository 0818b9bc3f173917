#pragma once
// Statics images built in code: an index of empty entries for a map (the
// first map's 393,216 unless told otherwise), and helpers to put blocks of
// records (or raw entries) into it.

#include <cstdint>
#include <string>
#include <vector>

#include "mapdata/byte_buffer.h"
#include "mapdata/statics_format.h"
#include "mapdata/statics_store.h"

namespace morvane::test {

// The first map (6144 x 4096), which most tests use.
inline constexpr MapGeometry FirstMap;

class StaticsBuilder {
public:
    explicit StaticsBuilder(const MapGeometry& map = {});

    // Appends the records to the data image and points the block's entry at them.
    StaticsBuilder& Block(uint32_t block, const std::vector<StaticRecord>& records);
    // Sets a raw entry (any offset, length, extra).
    StaticsBuilder& Entry(uint32_t block, uint32_t offset, uint32_t length, uint32_t extra = 0);
    // Appends raw bytes to the data image; returns their offset.
    uint32_t AppendData(const std::vector<uint8_t>& bytes);
    uint32_t AppendRecords(const std::vector<StaticRecord>& records);

    MapGeometry Map;
    ByteBuffer Index;
    ByteBuffer Data;

    // A store holding copies of the two images, loaded as Map.
    StaticsStore Store() const;
    // Writes the two images to files.
    void WriteFiles(const std::string& indexPath, const std::string& dataPath) const;
};

// A record at cell (cellX, cellY) of its block.
inline StaticRecord Item(uint16_t graphic, uint8_t cellX = 0, uint8_t cellY = 0, int8_t z = 0,
                         uint16_t color = 0) {
    return StaticRecord{graphic, cellX, cellY, z, color};
}

// The records of one block, and of every block (for comparing whole stores).
std::vector<StaticRecord> Records(const StaticsStore& store, uint32_t block);
std::vector<std::vector<StaticRecord>> AllRecords(const StaticsStore& store);

// Both images of a store, to compare a store with itself before and after.
struct Images {
    std::vector<uint8_t> Index;
    std::vector<uint8_t> Data;
    friend bool operator==(const Images&, const Images&) = default;
};
Images Snapshot(const StaticsStore& store);

// The bytes of one entry / record, as written in the files.
std::vector<uint8_t> EntryBytes(uint32_t offset, uint32_t length, uint32_t extra = 0);
std::vector<uint8_t> RecordBytes(const StaticRecord& record);

// The bytes of a file.
std::vector<uint8_t> ReadBytes(const std::string& path);

} // namespace morvane::test
