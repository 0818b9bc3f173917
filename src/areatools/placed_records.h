#pragma once
// Items on their way into the statics: each record with the block it goes to.
// The import and the move collect them in the order the items come, then add
// them block by block, each block's new records after its existing ones.

#include <cstddef>
#include <cstdint>
#include <span>

#include "mapdata/statics_format.h"
#include "mapdata/statics_store.h"

namespace morvane {

// The record of an item at map cell (x, y), which must lie inside the map.
inline PlacedRecord PlaceRecord(const MapGeometry& map, uint32_t x, uint32_t y, uint16_t graphic,
                                int8_t z, uint16_t color) {
    return {map.BlockNumber(x, y), StaticRecord{graphic, static_cast<uint8_t>(x % BlockSize),
                                                static_cast<uint8_t>(y % BlockSize), z, color}};
}

struct AppendResult {
    size_t Added = 0;
    size_t Duplicates = 0; // left out as equal to a record already in the block
};

// Appends every record to its block, in the order given within each block,
// one AppendToBlock per block. With skipDuplicates a record equal in every
// field to one already in its block (also one added just before) is left out.
// The caller holds the edit scope.
AppendResult AppendPlacedRecords(StaticsStore& store, std::span<const PlacedRecord> records,
                                 bool skipDuplicates);
// The same for records given in runs, one after the other.
AppendResult AppendPlacedRecords(StaticsStore& store,
                                 std::span<const std::span<const PlacedRecord>> runs,
                                 bool skipDuplicates);

} // namespace morvane
