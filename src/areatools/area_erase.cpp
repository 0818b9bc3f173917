#include "areatools/area_erase.h"

namespace morvane {

size_t EraseArea(StaticsStore& store, const AreaBounds& area) {
    size_t erased = 0;
    uint32_t column = 0;
    uint32_t row = 0;
    // One rewriter for every block; it reads the block's place from above.
    const RecordRewriter keepOutside =
        [&](size_t, const StaticRecord& record) -> std::optional<StaticRecord> {
        if (area.Contains(CellXOf(column, record), CellYOf(row, record))) {
            ++erased;
            return std::nullopt;
        }
        return record;
    };
    ForEachAreaBlock(area, store.Geometry(),
                     [&](uint32_t block, uint32_t blockColumn, uint32_t blockRow) {
                         column = blockColumn;
                         row = blockRow;
                         store.RewriteBlock(block, keepOutside);
                     });
    return erased;
}

} // namespace morvane
