#pragma once
// Rectangular map areas: which blocks and items they hold, and the erase that
// takes every item inside one out of the statics images.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "mapdata/byte_buffer.h"
#include "mapdata/statics_format.h"
#include "mapdata/statics_store.h"

namespace morvane {

// An area of map cells, both ends of each range included. The bounds are typed
// as signed numbers and compared as unsigned 32-bit values, so a negative bound
// v acts as 2^32 + v, far beyond the map.
struct AreaBounds {
    uint32_t X1 = 0;
    uint32_t X2 = 0;
    uint32_t Y1 = 0;
    uint32_t Y2 = 0;

    static AreaBounds FromIntegers(int32_t x1, int32_t x2, int32_t y1, int32_t y2) {
        return {static_cast<uint32_t>(x1), static_cast<uint32_t>(x2), static_cast<uint32_t>(y1),
                static_cast<uint32_t>(y2)};
    }

    // A reversed area (from greater than to on either axis) selects nothing.
    bool IsReversed() const { return X1 > X2 || Y1 > Y2; }
    bool Contains(uint32_t x, uint32_t y) const { return x >= X1 && x <= X2 && y >= Y1 && y <= Y2; }
};

// The blocks an area touches: columns First/LastColumn and rows
// First/LastRow, all inclusive, cut to the map. Empty for a reversed area and
// for an area whose lower bound lies beyond the map.
struct AreaBlocks {
    uint32_t FirstColumn = 0;
    uint32_t LastColumn = 0;
    uint32_t FirstRow = 0;
    uint32_t LastRow = 0;
    bool IsEmpty() const { return FirstColumn > LastColumn || FirstRow > LastRow; }
    size_t Count() const {
        return IsEmpty() ? 0 : size_t{LastColumn - FirstColumn + 1} * (LastRow - FirstRow + 1);
    }
};

// The same blocks as testing every block of the map against the area's block
// range (bound >> 3), without visiting the ones outside it: a bound past the
// map's edge acts as the edge.
inline AreaBlocks BlocksOf(const AreaBounds& area, const MapGeometry& map) {
    if (area.IsReversed())
        return {1, 0, 1, 0};
    return {area.X1 >> 3, std::min(area.X2 >> 3, map.BlockColumns() - 1), area.Y1 >> 3,
            std::min(area.Y2 >> 3, map.BlockRows() - 1)};
}

// Calls visit(block, column, row) for every block of the map that the area
// touches, block row by block row (row outer, column inner): the order the
// export writes in. Nothing for a reversed area.
template <class Visit>
void ForEachAreaBlock(const AreaBounds& area, const MapGeometry& map, Visit&& visit) {
    const AreaBlocks blocks = BlocksOf(area, map);
    const uint32_t rows = map.BlockRows();
    if (blocks.IsEmpty())
        return;
    for (uint32_t row = blocks.FirstRow; row <= blocks.LastRow; ++row)
        for (uint32_t column = blocks.FirstColumn; column <= blocks.LastColumn; ++column)
            visit(column * rows + row, column, row);
}

// ForEachAreaBlock for a visitor that reads each block's records: it runs
// along block rows, where every block's entry and records lie far from the
// last one's, so the records of the block a few columns ahead are fetched
// early, and its index entry before that.
template <class Visit>
void ForEachAreaBlockRead(const AreaBounds& area, const StaticsStore& store, Visit&& visit) {
    constexpr uint32_t RecordsAhead = 32;
    constexpr uint32_t EntriesAhead = 64;
    const uint32_t rows = store.Geometry().BlockRows();
    ForEachAreaBlock(area, store.Geometry(), [&](uint32_t block, uint32_t column, uint32_t row) {
        PrefetchIndexEntry(store.IndexImage(), block + EntriesAhead * rows);
        PrefetchBlockRecords(store.IndexImage(), store.DataImage(), block + RecordsAhead * rows);
        visit(block, column, row);
    });
}

// The map cell of a record of the block in the given column and row; CellX and
// CellY are used as stored, not limited to 0 … 7.
inline uint32_t CellXOf(uint32_t column, const StaticRecord& record) {
    return column * BlockSize + record.CellX;
}
inline uint32_t CellYOf(uint32_t row, const StaticRecord& record) {
    return row * BlockSize + record.CellY;
}

// The area as the undo history names it: "0–3071 × 0–2047", each bound as
// the signed number it was typed as.
std::string AreaText(const AreaBounds& area);

// Takes every item standing inside the area out of the store, block by block
// with the store's in-place rewrite: the others stay packed at the start of
// their block's range in their order, emptied blocks get the empty marker.
// One undoable step, "Clean Area <area> (<n> items)". Returns the number of
// items erased.
size_t EraseArea(StaticsStore& store, const AreaBounds& area);

// What erasing the area does to one block, given its entry, the bytes of its
// whole records and how many of them stand inside the area: most blocks of an
// area lie wholly inside or outside it, and those need no rewrite record by
// record.
enum class BlockErase : uint8_t {
    Keep,    // nothing inside, and the entry's length is right
    Clear,   // every record inside: the block is emptied
    Rewrite, // some inside, or a length to trim: the others are packed
};
BlockErase BlockEraseOf(const IndexEntry& entry, size_t recordBytes, size_t inside);

// Carries out BlockEraseOf's answer for the block at the given column and
// row, except that a block to empty is only added to `emptied`: the caller
// empties them all with one ClearBlocks once it has seen the whole area.
void ApplyBlockErase(StaticsStore& store, const AreaBounds& area, uint32_t block, uint32_t column,
                     uint32_t row, BlockErase erase, LargeVector<uint32_t>& emptied);

// Room for every block of the area in a list of blocks to empty.
LargeVector<uint32_t> EmptiedBlocksList(const AreaBounds& area, const MapGeometry& map);

} // namespace morvane
