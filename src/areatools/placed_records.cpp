/*
 * Appends placed records to their blocks, optionally leaving out records equal to ones already in
 * the block. A counting sort groups the records by block while keeping their given order. Each
 * touched block's existing records, together with the new ones kept so far, form a set of packed
 * keys. The survivors are appended in one AppendToBlocks call.
 */
#include "areatools/placed_records.h"

#include <unordered_set>

namespace morvane {

namespace {

// The seven bytes of a record as one number, for equality in every field.
uint64_t RecordKey(const StaticRecord& record) {
    // Graphic sits in bits 0 to 15, the cells in bits 16 to 31, Z in 32 to 39 and Color in 40 to
    // 55. Z is taken as a byte so that a negative height such as -1 becomes 0xFF and does not fill
    // the colour bits with ones.
    return uint64_t{record.Graphic} | uint64_t{record.CellX} << 16 | uint64_t{record.CellY} << 24 |
           uint64_t{static_cast<uint8_t>(record.Z)} << 32 | uint64_t{record.Color} << 40;
}

} // namespace

AppendResult AppendPlacedRecords(StaticsStore& store, std::span<const PlacedRecord> records,
                                 bool skipDuplicates) {
    // A single list is passed on as one run.
    return AppendPlacedRecords(store, std::span(&records, 1), skipDuplicates);
}

AppendResult AppendPlacedRecords(StaticsStore& store,
                                 std::span<const std::span<const PlacedRecord>> runs,
                                 bool skipDuplicates) {
    AppendResult result;
    size_t total = 0;
    for (std::span<const PlacedRecord> run : runs)
        total += run.size();
    // Empty input returns zero counts without touching the store.
    if (total == 0)
        return result;
    if (!skipDuplicates) {
        store.AppendToBlocks(runs);
        result.Added = total;
        return result;
    }
    // A stable counting sort by block, so that each block's records can be
    // compared with the block's own: each block's records stay in the order
    // given.
    const uint32_t blockCount = store.Geometry().BlockCount();
    // Counts are stored one place ahead so that the prefix sum gives each block its start. For
    // counts 2, 0, 3 in blocks 0 to 2, start becomes 0, 2, 2, 5.
    LargeVector<uint32_t> start(size_t{blockCount} + 1, 0);
    for (std::span<const PlacedRecord> run : runs)
        for (const PlacedRecord& placed : run)
            ++start[placed.Block + 1];
    for (uint32_t block = 0; block < blockCount; ++block)
        start[block + 1] += start[block];
    LargeVector<StaticRecord> sorted(total);
    {
        // Write cursors, one per block, starting at each block's start.
        LargeVector<uint32_t> next(start.begin(), start.end() - 1);
        for (std::span<const PlacedRecord> run : runs)
            for (const PlacedRecord& placed : run)
                sorted[next[placed.Block]++] = placed.Record;
    }
    LargeVector<PlacedRecord> kept;
    kept.reserve(total);
    std::unordered_set<uint64_t> present;
    for (uint32_t block = 0; block < blockCount; ++block) {
        // Blocks without new records are skipped, so their existing records are never read.
        if (start[block + 1] == start[block])
            continue;
        present.clear();
        const size_t existing = store.RecordCount(block);
        for (size_t i = 0; i < existing; ++i)
            present.insert(RecordKey(store.Record(block, i)));
        // New records are inserted into the set too, so a repeat among the new records themselves
        // is also left out.
        for (uint32_t i = start[block]; i < start[block + 1]; ++i)
            if (present.insert(RecordKey(sorted[i])).second)
                kept.push_back({block, sorted[i]});
    }
    // Every record not kept was a duplicate.
    result.Duplicates = total - kept.size();
    result.Added = kept.size();
    const std::span<const PlacedRecord> keptRun(kept);
    store.AppendToBlocks(std::span(&keptRun, 1));
    return result;
}

} // namespace morvane
