/*
 * Removes listed items map-wide or inside an area as one edit. The filter strings are turned once
 * into a table indexed by graphic. Each block is then rewritten with a callback that drops listed
 * records. The callback relies on the column and row of the block being rewritten, which the
 * rewrite lambda sets before each RewriteBlock call.
 */
#include "areatools/filter_removal.h"

#include <array>
#include <unordered_set>

#include "mapdata/integer_text.h"

namespace morvane {

size_t RemoveFilteredItems(StaticsStore& store, const std::vector<std::string>& filter,
                           const std::optional<AreaBounds>& area) {
    // Every graphic's item ID text is compared with the list once, up front.
    const std::unordered_set<std::string> entries(filter.begin(), filter.end());
    // A table of all 65536 graphics, held on the heap, so that each record costs one index instead
    // of a number-to-text conversion and a hash lookup.
    auto listed = std::make_unique<std::array<bool, 0x10000>>();
    for (uint32_t graphic = 0; graphic < 0x10000; ++graphic)
        (*listed)[graphic] =
            entries.contains(std::to_string(ItemIdOf(static_cast<uint16_t>(graphic))));

    StaticsStore::EditScope scope = store.BeginEdit();
    size_t removed = 0;
    // Shared with keepUnlisted: they turn a record's cell inside the block into map coordinates
    // for the area test.
    uint32_t column = 0;
    uint32_t row = 0;
    const auto keepUnlisted = [&](size_t,
                                  const StaticRecord& record) -> std::optional<StaticRecord> {
        // Without an area, every listed record is removed.
        if ((*listed)[record.Graphic] &&
            (!area || area->Contains(CellXOf(column, record), CellYOf(row, record)))) {
            ++removed;
            return std::nullopt;
        }
        return record;
    };
    auto rewrite = [&](uint32_t block, uint32_t blockColumn, uint32_t blockRow) {
        column = blockColumn;
        row = blockRow;
        store.RewriteBlock(block, keepUnlisted);
    };
    if (area) {
        // With an area, only the blocks that ForEachAreaBlock yields are rewritten.
        ForEachAreaBlock(*area, store.Geometry(), rewrite);
    } else {
        const MapGeometry& map = store.Geometry();
        for (uint32_t block = 0; block < map.BlockCount(); ++block)
            rewrite(block, map.BlockColumnOf(block), map.BlockRowOf(block));
    }
    scope.Finish("Remove filtered items" + (area ? " in " + AreaText(*area) : std::string()) +
                 " (" + ItemCountText(removed) + ")");
    return removed;
}

} // namespace morvane
