#include "areatools/placed_records.h"

#include <unordered_set>
#include <vector>

namespace morvane {

namespace {

// The seven bytes of a record as one number, for equality in every field.
uint64_t RecordKey(const StaticRecord& record) {
    return uint64_t{record.Graphic} | uint64_t{record.CellX} << 16 | uint64_t{record.CellY} << 24 |
           uint64_t{static_cast<uint8_t>(record.Z)} << 32 | uint64_t{record.Color} << 40;
}

} // namespace

AppendResult AppendPlacedRecords(StaticsStore& store, std::span<const PlacedRecord> records,
                                 bool skipDuplicates) {
    return AppendPlacedRecords(store, std::span(&records, 1), skipDuplicates);
}

AppendResult AppendPlacedRecords(StaticsStore& store,
                                 std::span<const std::span<const PlacedRecord>> runs,
                                 bool skipDuplicates) {
    AppendResult result;
    size_t total = 0;
    for (std::span<const PlacedRecord> run : runs)
        total += run.size();
    if (total == 0)
        return result;
    // A stable counting sort by block: each block's records stay in the
    // order given, and every block gets one append.
    const uint32_t blockCount = store.Geometry().BlockCount();
    LargeVector<uint32_t> start(size_t{blockCount} + 1, 0);
    for (std::span<const PlacedRecord> run : runs)
        for (const PlacedRecord& placed : run)
            ++start[placed.Block + 1];
    for (uint32_t block = 0; block < blockCount; ++block)
        start[block + 1] += start[block];
    LargeVector<StaticRecord> sorted(total);
    {
        LargeVector<uint32_t> next(start.begin(), start.end() - 1);
        for (std::span<const PlacedRecord> run : runs)
            for (const PlacedRecord& placed : run)
                sorted[next[placed.Block]++] = placed.Record;
    }
    // Each block with new records may move to the end of the data image.
    size_t growth = 0;
    for (uint32_t block = 0; block < blockCount; ++block)
        if (start[block + 1] > start[block])
            growth +=
                store.BlockBytes(block).size() + (start[block + 1] - start[block]) * RecordSize;
    store.ReserveData(growth);
    std::unordered_set<uint64_t> present;
    std::vector<StaticRecord> kept;
    for (uint32_t block = 0; block < blockCount; ++block) {
        const uint32_t first = start[block];
        const uint32_t count = start[block + 1] - first;
        if (count == 0)
            continue;
        std::span<const StaticRecord> added(sorted.data() + first, count);
        if (skipDuplicates) {
            present.clear();
            kept.clear();
            const size_t existing = store.RecordCount(block);
            for (size_t i = 0; i < existing; ++i)
                present.insert(RecordKey(store.Record(block, i)));
            for (const StaticRecord& record : added)
                if (present.insert(RecordKey(record)).second)
                    kept.push_back(record);
            result.Duplicates += added.size() - kept.size();
            added = kept;
            if (added.empty())
                continue;
        }
        store.AppendToBlock(block, added);
        result.Added += added.size();
    }
    return result;
}

} // namespace morvane
