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
    scope.Finish("Clean Area " + AreaText(area) + " (" + ItemCountText(erased) + ")");
    return erased;
}

} // namespace morvane
