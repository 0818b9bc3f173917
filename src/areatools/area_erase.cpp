/*
 * Erases every item inside an area from the statics store. EraseArea opens one edit scope and
 * walks each block the area touches, counting the records inside. BlockEraseOf then chooses
 * whether each block is kept, cleared or rewritten. Blocks to clear are collected and emptied by a
 * single ClearBlocks after the walk, and the scope is finished under a name built from the area
 * and the count.
 */
#include "areatools/area_erase.h"

#include "mapdata/integer_text.h"

namespace morvane {

std::string AreaText(const AreaBounds& area) {
    // Each bound is shown as signed, so 4294967295 reads as -1.
    auto bound = [](uint32_t value) { return std::to_string(static_cast<int32_t>(value)); };
    return bound(area.X1) + "\u2013" + bound(area.X2) + " \u00D7 " + bound(area.Y1) + "\u2013" +
           bound(area.Y2);
}

BlockErase BlockEraseOf(const IndexEntry& entry, size_t recordBytes, size_t inside) {
    if (entry.IsEmpty())
        return BlockErase::Keep;
    // This also holds when the block has no whole record (0 inside, 0 records), so an entry
    // shorter than one record is cleared.
    if (inside == recordBytes / RecordSize)
        return BlockErase::Clear;
    // A block with nothing inside is still rewritten when its entry's length differs from its
    // whole records' bytes, which trims the length.
    return inside > 0 || entry.Length != recordBytes ? BlockErase::Rewrite : BlockErase::Keep;
}

void ApplyBlockErase(StaticsStore& store, const AreaBounds& area, uint32_t block, uint32_t column,
                     uint32_t row, BlockErase erase, LargeVector<uint32_t>& emptied) {
    if (erase == BlockErase::Clear)
        emptied.push_back(block);
    else if (erase == BlockErase::Rewrite)
        store.RewriteBlock(block, [&](size_t, const StaticRecord& record) {
            // Returning nullopt drops the record; the records that are kept stay in their order.
            return area.Contains(CellXOf(column, record), CellYOf(row, record))
                       ? std::nullopt
                       : std::optional<StaticRecord>(record);
        });
}

LargeVector<uint32_t> EmptiedBlocksList(const AreaBounds& area, const MapGeometry& map) {
    LargeVector<uint32_t> emptied;
    // Room for every block the area touches, so the pushes during the walk do not reallocate.
    emptied.reserve(BlocksOf(area, map).Count());
    return emptied;
}

namespace {

// Erases the area from one block it touches, at the given block column and
// row (a block to empty goes on `emptied`); returns the items erased.
size_t EraseInBlock(StaticsStore& store, const AreaBounds& area, uint32_t block, uint32_t column,
                    uint32_t row, LargeVector<uint32_t>& emptied) {
    const IndexEntry entry = store.Entry(block);
    if (entry.IsEmpty())
        return 0;
    const std::span<const uint8_t> bytes = store.BlockBytes(block);
    size_t inside = 0;
    for (size_t at = 0; at < bytes.size(); at += RecordSize)
        inside +=
            area.Contains(column * BlockSize + bytes[at + 2], row * BlockSize + bytes[at + 3]);
    ApplyBlockErase(store, area, block, column, row, BlockEraseOf(entry, bytes.size(), inside),
                    emptied);
    // The count is taken before the erase, so it is right for cleared blocks too.
    return inside;
}

} // namespace

size_t EraseArea(StaticsStore& store, const AreaBounds& area) {
    StaticsStore::EditScope scope = store.BeginEdit();
    size_t erased = 0;
    LargeVector<uint32_t> emptied = EmptiedBlocksList(area, store.Geometry());
    ForEachAreaBlockRead(area, store, [&](uint32_t block, uint32_t column, uint32_t row) {
        erased += EraseInBlock(store, area, block, column, row, emptied);
    });
    // The blocks are emptied inside the same edit scope, so the whole erase stays one undo step.
    store.ClearBlocks(emptied);
    scope.Finish("Clean Area " + AreaText(area) + " (" + ItemCountText(erased) + ")");
    return erased;
}

} // namespace morvane
