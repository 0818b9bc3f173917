/*
 * Turns a typed position into a listing of its block. The position is checked against the map; if
 * it is inside, the block's index entry and records are read, and each record's offset within the
 * block becomes an absolute map cell. The log grows one line per step and ends with the item
 * count, the no-items line or the outside-the-map line.
 */
#include "mainwindow/block_listing.h"

namespace morvane {

BlockListing ListBlock(const StaticsStore& store, int32_t typedX, int32_t typedY) {
    BlockListing listing;
    listing.Log.push_back(AnalysingLine);
    // A negative value becomes a large unsigned number (-1 becomes 4294967295) for IsInside to
    // judge, while the message shows the number as it was typed.
    const uint32_t x = static_cast<uint32_t>(typedX);
    const uint32_t y = static_cast<uint32_t>(typedY);
    const MapGeometry& map = store.Geometry();
    if (!map.IsInside(x, y)) {
        listing.Log.push_back("Position " + std::to_string(typedX) + ", " + std::to_string(typedY) +
                              " lies outside the map (" + MapBoundsText(map) + "): nothing listed");
        return listing;
    }
    listing.InsideMap = true;
    listing.Block = map.BlockNumber(x, y);
    listing.Entry = store.Entry(listing.Block);
    listing.Log.push_back("BlockNumber : " + std::to_string(listing.Block));
    listing.Log.push_back("Dataposition : " + std::to_string(listing.Entry.Offset));
    listing.Log.push_back("Datasize : " + std::to_string(listing.Entry.Length));

    const size_t count = store.RecordCount(listing.Block);
    if (count == 0) {
        listing.Log.push_back(NoItemsLine);
        return listing;
    }
    // Clearing the low three bits gives the block's first cell: x = 1501 becomes 1496. Each
    // record's CellX and CellY are added to it.
    const uint32_t baseX = (x >> 3) << 3;
    const uint32_t baseY = (y >> 3) << 3;
    listing.Items.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        StaticRecord record = store.Record(listing.Block, i);
        listing.Items.push_back(ListedItem{ItemIdOf(record.Graphic), baseX + record.CellX,
                                           baseY + record.CellY, record.Z, record.Color});
    }
    listing.Log.push_back(std::to_string(count) + " Items found");
    return listing;
}

} // namespace morvane
