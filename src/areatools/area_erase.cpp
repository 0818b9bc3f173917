#include "areatools/area_erase.h"

#include "mapdata/integer_text.h"

namespace morvane {

std::string AreaText(const AreaBounds& area) {
    auto bound = [](uint32_t value) { return std::to_string(static_cast<int32_t>(value)); };
    return bound(area.X1) + "\u2013" + bound(area.X2) + " \u00D7 " + bound(area.Y1) + "\u2013" +
           bound(area.Y2);
}

size_t EraseArea(StaticsStore& store, const AreaBounds& area) {
    StaticsStore::EditScope scope = store.BeginEdit();
    const uint32_t rows = store.Geometry().BlockRows();
    size_t erased = 0;
    uint32_t column = 0;
    uint32_t row = 0;
    // One rewriter for every block; it reads the block's place from above.
    const RecordRewriter keepOutside =
        [&](size_t, const StaticRecord& record) -> std::optional<StaticRecord> {
        if (area.Contains(CellXOf(column, record), CellYOf(row, record)))
            return std::nullopt;
        return record;
    };
    ForEachAreaBlock(area, store.Geometry(),
                     [&](uint32_t block, uint32_t blockColumn, uint32_t blockRow) {
                         PrefetchBlockRecords(store.IndexImage(), store.DataImage(),
                                              block + PrefetchColumns * rows);
                         const IndexEntry entry = store.Entry(block);
                         if (entry.IsEmpty())
                             return;
                         // Most blocks of an area lie wholly inside or outside
                         // it: those need no rewrite record by record.
                         const std::span<const uint8_t> bytes = store.BlockBytes(block);
                         size_t inside = 0;
                         for (size_t at = 0; at < bytes.size(); at += RecordSize)
                             inside += area.Contains(blockColumn * BlockSize + bytes[at + 2],
                                                     blockRow * BlockSize + bytes[at + 3]);
                         erased += inside;
                         if (inside == bytes.size() / RecordSize)
                             store.ClearBlock(block);
                         else if (inside > 0 || entry.Length != bytes.size()) {
                             column = blockColumn;
                             row = blockRow;
                             store.RewriteBlock(block, keepOutside);
                         }
                     });
    scope.Finish("Clean Area " + AreaText(area) + " (" + ItemCountText(erased) + ")");
    return erased;
}

} // namespace morvane
