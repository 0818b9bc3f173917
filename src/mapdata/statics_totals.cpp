/*
 * Walks every block of a loaded statics store, adding up all record counts and the number of
 * blocks holding any.
 */
#include "mapdata/statics_totals.h"

namespace morvane {

StaticsTotals CountStatics(const StaticsStore& store) {
    StaticsTotals totals;
    if (!store.IsLoaded())
        return totals;
    const uint32_t blocks = store.Geometry().BlockCount();
    for (uint32_t block = 0; block < blocks; ++block) {
        const size_t count = store.RecordCount(block);
        // A bool adds as 0 or 1, so only blocks with records are counted.
        totals.BlocksWithItems += count > 0;
        totals.Items += count;
    }
    return totals;
}

} // namespace morvane
