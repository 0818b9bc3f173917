/*
 * Builds statics index and data images in memory for the tests. The constructor sizes the index
 * for the map and marks every block empty with NoValue as offset and length. Block appends a
 * block's records to the data and points its entry at them, while Entry and AppendData allow raw
 * or malformed contents. Store loads both images into a StaticsStore. The free helpers read
 * records back out, encode single entries and records, or snapshot a store's images for
 * comparison.
 */
#include "support/statics_fixture.h"

#include "support/temp_dir.h"

#include <fstream>
#include <iterator>

namespace morvane::test {

StaticsBuilder::StaticsBuilder(const MapGeometry& map) : Map(map) {
    // The index must be sized before Entry runs, because Entry writes through a raw pointer and
    // never grows the buffer.
    Index.resize(Map.IndexFileSize());
    for (uint32_t block = 0; block < Map.BlockCount(); ++block)
        Entry(block, NoValue, NoValue, 0);
}

StaticsBuilder& StaticsBuilder::Entry(uint32_t block, uint32_t offset, uint32_t length,
                                      uint32_t extra) {
    // Entry i starts at byte i * IndexEntrySize, so block must be below the map's BlockCount.
    uint8_t* entry = Index.data() + size_t{block} * IndexEntrySize;
    StoreU32(entry, offset);
    StoreU32(entry + 4, length);
    StoreU32(entry + 8, extra);
    return *this;
}

uint32_t StaticsBuilder::AppendData(const std::vector<uint8_t>& bytes) {
    // The offset is taken before the insert, so it points at the first appended byte.
    uint32_t offset = static_cast<uint32_t>(Data.size());
    Data.insert(Data.end(), bytes.begin(), bytes.end());
    return offset;
}

uint32_t StaticsBuilder::AppendRecords(const std::vector<StaticRecord>& records) {
    uint32_t offset = static_cast<uint32_t>(Data.size());
    for (const StaticRecord& record : records)
        AppendData(RecordBytes(record));
    // For an empty list this is the current data size and nothing is appended.
    return offset;
}

StaticsBuilder& StaticsBuilder::Block(uint32_t block, const std::vector<StaticRecord>& records) {
    uint32_t offset = AppendRecords(records);
    // The length is in bytes, so three records give 3 * RecordSize. An empty list gives length 0
    // at the current end of the data.
    return Entry(block, offset, static_cast<uint32_t>(records.size() * RecordSize));
}

StaticsStore StaticsBuilder::Store() const {
    StaticsStore store;
    store.Assign(Index, Data, "index", MapChoice{Map.MapNumber, Map.Width, Map.Height});
    return store;
}

void StaticsBuilder::WriteFiles(const std::string& indexPath, const std::string& dataPath) const {
    WriteBytes(indexPath, Index);
    WriteBytes(dataPath, Data);
}

std::vector<uint8_t> EntryBytes(uint32_t offset, uint32_t length, uint32_t extra) {
    // The entry is 12 bytes: offset, length and extra, each stored with StoreU32.
    std::vector<uint8_t> bytes(12);
    StoreU32(&bytes[0], offset);
    StoreU32(&bytes[4], length);
    StoreU32(&bytes[8], extra);
    return bytes;
}

std::vector<uint8_t> RecordBytes(const StaticRecord& record) {
    std::vector<uint8_t> bytes(RecordSize);
    WriteRecord(record, std::span<uint8_t, RecordSize>(bytes.data(), RecordSize));
    return bytes;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<StaticRecord> Records(const StaticsStore& store, uint32_t block) {
    std::vector<StaticRecord> records;
    for (size_t i = 0; i < store.RecordCount(block); ++i)
        records.push_back(store.Record(block, i));
    return records;
}

std::vector<std::vector<StaticRecord>> AllRecords(const StaticsStore& store) {
    // There is one slot per block of the store's geometry, with empty blocks included as empty
    // vectors.
    std::vector<std::vector<StaticRecord>> all(store.Geometry().BlockCount());
    for (uint32_t block = 0; block < all.size(); ++block)
        all[block] = Records(store, block);
    return all;
}

Images Snapshot(const StaticsStore& store) {
    return {{store.IndexImage().begin(), store.IndexImage().end()},
            {store.DataImage().begin(), store.DataImage().end()}};
}

} // namespace morvane::test
