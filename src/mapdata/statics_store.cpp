#include "mapdata/statics_store.h"

#include <stdexcept>
#include <utility>

#include "mapdata/atomic_file.h"
#include "mapdata/file_error.h"
#include "mapdata/file_reading.h"

namespace morvane {

BlockRange WholeRecordsInside(const IndexEntry& entry, size_t dataSize) {
    if (entry.IsEmpty() || entry.Offset >= dataSize)
        return {};
    size_t available = dataSize - entry.Offset;
    size_t length = entry.Length < available ? entry.Length : available;
    return {entry.Offset, length / RecordSize};
}

bool IsOutOfBounds(const IndexEntry& entry, size_t dataSize) {
    if (entry.IsEmpty())
        return false;
    return entry.Length % RecordSize != 0 || uint64_t{entry.Offset} + entry.Length > dataSize;
}

LoadReport StaticsStore::Load(const std::string& indexPath, const std::string& dataPath,
                              const MapChoice& choice) {
    ReadableFile indexFile(indexPath);
    // An index of a size no map has is refused before a byte of it is read.
    const MapGeometry geometry = ResolveMapGeometry(indexPath, indexFile.Size(), choice);
    ReadableFile dataFile(dataPath);
    dataFile.RequireAtMost(MaxDataFileSize);
    ByteBuffer index = indexFile.ReadAll(geometry.IndexFileSize());
    ByteBuffer data = dataFile.ReadAll(MaxDataFileSize);
    return Assign(std::move(index), std::move(data), indexPath, choice);
}

LoadReport StaticsStore::Assign(ByteBuffer index, ByteBuffer data, const std::string& indexName,
                                const MapChoice& choice) {
    geometry_ = ResolveMapGeometry(indexName, index.size(), choice);
    IndexImage_ = std::move(index);
    DataImage_ = std::move(data);
    loaded_ = true;
    ++generation_;
    outOfBounds_ = 0;
    for (uint32_t block = 0; block < geometry_.BlockCount(); ++block)
        if (IsOutOfBounds(Entry(block), DataImage_.size()))
            ++outOfBounds_;
    return LoadReport{outOfBounds_};
}

IndexEntry StaticsStore::Entry(uint32_t block) const {
    if (block >= geometry_.BlockCount() || IndexImage_.size() != geometry_.IndexFileSize())
        throw std::out_of_range("block number out of range");
    return ReadIndexEntry(
        std::span<const uint8_t, IndexEntrySize>(IndexImage_.data() + size_t{block} * 12, 12));
}

size_t StaticsStore::RecordCount(uint32_t block) const {
    return WholeRecordsInside(Entry(block), DataImage_.size()).Count;
}

std::span<const uint8_t> StaticsStore::BlockBytes(uint32_t block) const {
    BlockRange range = WholeRecordsInside(Entry(block), DataImage_.size());
    return std::span<const uint8_t>(DataImage_).subspan(range.First, range.Count * RecordSize);
}

StaticRecord StaticsStore::Record(uint32_t block, size_t i) const {
    auto bytes = BlockBytes(block);
    if (i >= bytes.size() / RecordSize)
        throw std::out_of_range("record number out of range");
    return ReadRecord(bytes.subspan(i * RecordSize).first<RecordSize>());
}

void StaticsStore::SetEntry(uint32_t block, uint32_t offset, uint32_t length) {
    uint8_t* entry = IndexImage_.data() + size_t{block} * IndexEntrySize;
    StoreU32(entry, offset);
    StoreU32(entry + 4, length);
}

size_t StaticsStore::RewriteBlock(uint32_t block, const RecordRewriter& rewriter) {
    IndexEntry entry = Entry(block);
    if (entry.IsEmpty())
        return 0;
    BlockRange range = WholeRecordsInside(entry, DataImage_.size());
    uint8_t* base = DataImage_.data() + range.First;
    // Kept records never overtake the one being read, so packing in place is safe.
    size_t kept = 0;
    for (size_t i = 0; i < range.Count; ++i) {
        std::span<uint8_t, RecordSize> source(base + i * RecordSize, RecordSize);
        std::optional<StaticRecord> result = rewriter(i, ReadRecord(source));
        if (result)
            WriteRecord(*result,
                        std::span<uint8_t, RecordSize>(base + kept++ * RecordSize, RecordSize));
    }
    if (kept == 0)
        SetEntry(block, NoValue, NoValue);
    else
        SetEntry(block, entry.Offset, static_cast<uint32_t>(kept * RecordSize));
    return kept;
}

void StaticsStore::Save(const std::string& indexPath, const std::string& dataPath,
                        const SaveProgress& progress) const {
    if (!loaded_)
        throw std::logic_error("Save before Load");
    AtomicFile indexFile(indexPath);
    AtomicFile dataFile(dataPath);
    // The index is small (at most a few MiB): build it whole, stream the records.
    const uint32_t blockCount = geometry_.BlockCount();
    ByteBuffer index(geometry_.IndexFileSize());
    uint32_t written = 0;
    // Ranges lie anywhere in the data image: fetch a few blocks ahead so the
    // copy does not wait on memory for every block.
    constexpr uint32_t Lookahead = 32;
    for (uint32_t block = 0; block < blockCount; ++block) {
        if (block + Lookahead < blockCount) {
            BlockRange ahead = WholeRecordsInside(Entry(block + Lookahead), DataImage_.size());
            if (ahead.Count > 0) {
                const uint8_t* first = DataImage_.data() + ahead.First;
                const size_t length = ahead.Count * RecordSize;
                for (size_t at = 0; at < length; at += 64)
                    __builtin_prefetch(first + at);
                __builtin_prefetch(first + length - 1);
            }
        }
        uint8_t* out = index.data() + size_t{block} * IndexEntrySize;
        BlockRange range = WholeRecordsInside(Entry(block), DataImage_.size());
        if (range.Count == 0) {
            StoreU32(out, NoValue);
            StoreU32(out + 4, NoValue);
        } else {
            uint32_t length = static_cast<uint32_t>(range.Count * RecordSize);
            // Blocks sharing one range are written once each; offsets must still fit.
            if (uint64_t{written} + length > NoValue)
                throw FileError(dataPath + " would be larger than 4 GiB; nothing was written");
            StoreU32(out, written);
            StoreU32(out + 4, length);
            dataFile.Write(std::span<const uint8_t>(DataImage_).subspan(range.First, length));
            written += length;
        }
        StoreU32(out + 8, 0);
        if (progress)
            progress(block);
    }
    indexFile.Write(index);
    AtomicFile* files[] = {&indexFile, &dataFile};
    CommitTogether(files);
}

} // namespace morvane
