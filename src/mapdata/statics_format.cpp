/*
 * Composes and splits the statics index entry and item record field by field, low byte first.
 */
#include "mapdata/statics_format.h"

namespace morvane {

IndexEntry ReadIndexEntry(std::span<const uint8_t, IndexEntrySize> e) {
    return IndexEntry{ComposeU32(e[0], e[1], e[2], e[3]), ComposeU32(e[4], e[5], e[6], e[7]),
                      ComposeU32(e[8], e[9], e[10], e[11])};
}

StaticRecord ReadRecord(std::span<const uint8_t, RecordSize> b) {
    return StaticRecord{ComposeU16(b[0], b[1]), b[2], b[3], static_cast<int8_t>(b[4]),
                        ComposeU16(b[5], b[6])};
}

void WriteRecord(const StaticRecord& record, std::span<uint8_t, RecordSize> b) {
    StoreU16(&b[0], record.Graphic);
    b[2] = record.CellX;
    b[3] = record.CellY;
    // A negative Z is stored as its two's-complement byte (-1 becomes 0xFF), and ReadRecord casts
    // it back.
    b[4] = static_cast<uint8_t>(record.Z);
    StoreU16(&b[5], record.Color);
}

} // namespace morvane
