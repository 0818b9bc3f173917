#include "mapdata/statics_store.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <utility>

#include <sys/stat.h>

#include "mapdata/atomic_file.h"
#include "mapdata/file_error.h"
#include "mapdata/file_reading.h"
#include "mapdata/pair_commit.h"
#include "mapdata/pair_lock.h"
#include "mapdata/parallel_for.h"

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

namespace {

DiskStamp StampOf(const std::string& path) {
    DiskStamp stamp;
    stamp.RealPath = FollowLinks(path);
    struct stat info {};
    if (::stat(stamp.RealPath.c_str(), &info) == 0) {
        stamp.Device = info.st_dev;
        stamp.Inode = info.st_ino;
        stamp.Size = static_cast<uint64_t>(info.st_size);
        stamp.ModifiedSeconds = info.st_mtim.tv_sec;
        stamp.ModifiedNanoseconds = info.st_mtim.tv_nsec;
    }
    return stamp;
}

} // namespace

LoadReport StaticsStore::Load(const std::string& indexPath, const std::string& dataPath,
                              const MapChoice& choice) {
    std::vector<std::string> recovered;
    ByteBuffer index, data;
    DiskStamp indexStamp, dataStamp;
    {
        // An interrupted save is finished or undone first, and nobody commits
        // while the pair is read.
        const bool leftovers = !indexPath.empty() && HasCommitLeftovers(indexPath, dataPath);
        PairLock lock(indexPath, leftovers ? LockMode::Exclusive : LockMode::Shared);
        if (leftovers)
            recovered = RecoverPair(indexPath, dataPath);
        indexStamp = StampOf(indexPath);
        dataStamp = StampOf(dataPath);
        ReadableFile indexFile(indexPath);
        // An index of a size no map has is refused before a byte of it is read.
        const MapGeometry geometry = ResolveMapGeometry(indexPath, indexFile.Size(), choice);
        ReadableFile dataFile(dataPath);
        dataFile.RequireAtMost(MaxDataFileSize);
        index = indexFile.ReadAll(geometry.IndexFileSize());
        // Edits that add records append them to the data image: room for it
        // to double keeps the first of them from copying the whole image.
        data = dataFile.ReadAll(MaxDataFileSize, {.Room = static_cast<size_t>(dataFile.Size())});
    }
    LoadReport report = Assign(std::move(index), std::move(data), indexPath, choice);
    report.Recovered = std::move(recovered);
    indexStamp_ = indexStamp;
    dataStamp_ = dataStamp;
    return report;
}

bool StaticsStore::ChangedOnDisk(const std::string& indexPath, const std::string& dataPath) const {
    if (indexPath.empty() || dataPath.empty())
        return false;
    const DiskStamp index = StampOf(indexPath);
    const DiskStamp data = StampOf(dataPath);
    return (index.RealPath == indexStamp_.RealPath && index != indexStamp_) ||
           (data.RealPath == dataStamp_.RealPath && data != dataStamp_);
}

uint64_t StaticsStore::CompactedDataSize() const {
    uint64_t total = 0;
    for (uint32_t block = 0; block < geometry_.BlockCount(); ++block)
        total += WholeRecordsInside(Entry(block), DataImage_.size()).Count * RecordSize;
    return total;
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
    Restarted();
    LoadReport report;
    report.OutOfBoundsEntries = outOfBounds_;
    return report;
}

void StaticsStore::Restarted() {
    journal_.Clear();
    savedState_ = journal_.State();
    sharedRange_ = {};
    sharedRangesFound_ = false;
    ragged_.clear();
    raggedFound_ = false;
    if (historyChanged_)
        historyChanged_();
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

namespace {

// Sorts start << 32 | block keys by their start: two counting passes over
// 16 bits each, in a few milliseconds for a full map's blocks.
void SortByStart(LargeVector<uint64_t>& keys) {
    LargeVector<uint64_t> sorted(keys.size());
    for (const int shift : {32, 48}) {
        std::vector<size_t> first(0x10001, 0);
        for (const uint64_t key : keys)
            ++first[((key >> shift) & 0xFFFF) + 1];
        for (size_t digit = 1; digit < first.size(); ++digit)
            first[digit] += first[digit - 1];
        for (const uint64_t key : keys)
            sorted[first[(key >> shift) & 0xFFFF]++] = key;
        keys.swap(sorted);
    }
}

// Per block, 1 when its whole-record range overlaps another block's range;
// nothing when no range does, as in most files. Ranges sorted by start: a
// range overlaps an earlier one when it starts before the furthest end so
// far, and a later one when it ends after the next range starts.
std::vector<uint8_t> FindSharedRanges(const StaticsStore& store) {
    const uint32_t blockCount = store.Geometry().BlockCount();
    const size_t dataSize = store.DataImage().size();
    std::vector<uint8_t> shared(blockCount, 0);
    LargeVector<uint64_t> starts; // start << 32 | block
    LargeVector<uint32_t> lengths(blockCount, 0);
    starts.reserve(blockCount);
    bool ordered = true;
    uint64_t lastEnd = 0;
    for (uint32_t block = 0; block < blockCount; ++block) {
        const BlockRange range = WholeRecordsInside(store.Entry(block), dataSize);
        if (range.Count == 0)
            continue;
        lengths[block] = static_cast<uint32_t>(range.Count * RecordSize);
        ordered = ordered && range.First >= lastEnd;
        lastEnd = range.First + lengths[block];
        starts.push_back(uint64_t{range.First} << 32 | block);
    }
    // Files as Save writes them lie in block order, one range after another.
    if (ordered)
        return {};
    SortByStart(starts);
    uint64_t furthest = 0;
    for (size_t i = 0; i < starts.size(); ++i) {
        const uint32_t block = static_cast<uint32_t>(starts[i]);
        const uint64_t start = starts[i] >> 32;
        const uint64_t end = start + lengths[block];
        if (start < furthest || (i + 1 < starts.size() && end > starts[i + 1] >> 32))
            shared[block] = 1;
        furthest = std::max(furthest, end);
    }
    if (std::find(shared.begin(), shared.end(), 1) == shared.end())
        return {};
    return shared;
}

} // namespace

namespace {

// "Edit block 95945" in place: a step of one block is made per click, and its
// description should cost no allocation of its own.
struct BlockStepText {
    std::array<char, 32> Text{};
    size_t Size = 0;

    BlockStepText(std::string_view what, uint32_t block) {
        Size = std::min(what.size(), Text.size() - 10);
        std::copy_n(what.begin(), Size, Text.begin());
        Size = static_cast<size_t>(
            std::to_chars(Text.data() + Size, Text.data() + Text.size(), block).ptr - Text.data());
    }
    std::string_view View() const { return {Text.data(), Size}; }
};

} // namespace

StaticsStore::EditScope::EditScope(StaticsStore& store)
    : store_(&store), mark_(store.journal_.Open(store.DataImage_.size())),
      generation_(store.generation_), outermost_(store.journal_.IsOutermost()) {}

StaticsStore::EditScope::EditScope(EditScope&& other) noexcept
    : store_(std::exchange(other.store_, nullptr)), mark_(other.mark_),
      generation_(other.generation_), outermost_(other.outermost_) {}

StaticsStore::EditScope::~EditScope() {
    // A Load since the scope opened has already dropped what it held.
    if (store_ && store_->generation_ == generation_) {
        store_->journal_.RollBack(mark_, store_->Images());
        store_->raggedFound_ = false;
    }
}

bool StaticsStore::EditScope::IsOutermost() const {
    return outermost_;
}

void StaticsStore::EditScope::Finish(std::string_view description) {
    StaticsStore* store = std::exchange(store_, nullptr);
    if (!store || store->generation_ != generation_)
        return;
    std::vector<uint32_t> blocks;
    if (store->journal_.Close(description, store->DataImage_.size(),
                              store->blocksChanged_ ? &blocks : nullptr))
        store->Notify(blocks);
}

void StaticsStore::Notify(std::span<const uint32_t> blocks) const {
    if (blocksChanged_)
        blocksChanged_(blocks);
    if (historyChanged_)
        historyChanged_();
}

std::string StaticsStore::Undo() {
    std::vector<uint32_t> blocks;
    std::string description = journal_.Undo(Images(), blocksChanged_ ? &blocks : nullptr);
    if (!description.empty()) {
        raggedFound_ = false;
        Notify(blocks);
    }
    return description;
}

std::string StaticsStore::Redo() {
    std::vector<uint32_t> blocks;
    std::string description = journal_.Redo(Images(), blocksChanged_ ? &blocks : nullptr);
    if (!description.empty()) {
        raggedFound_ = false;
        Notify(blocks);
    }
    return description;
}

bool StaticsStore::HasSharedRange(uint32_t block) {
    if (!sharedRangesFound_) {
        sharedRange_ = FindSharedRanges(*this);
        sharedRangesFound_ = true;
    }
    return *SharedFlag(block);
}

void StaticsStore::ChangeEntry(uint32_t block, uint32_t offset, uint32_t length, bool shared) {
    uint8_t* entry = IndexImage_.data() + size_t{block} * IndexEntrySize;
    const IndexEntry now = ReadIndexEntry(std::span<const uint8_t, IndexEntrySize>(entry, 12));
    const std::optional<bool> wasShared = SharedFlag(block);
    if (now.Offset == offset && now.Length == length && wasShared.value_or(shared) == shared)
        return;
    journal_.NoteEntry(block, now.Offset, now.Length, wasShared);
    StoreU32(entry, offset);
    StoreU32(entry + 4, length);
    // A flag only ever clears: a map without shared ranges never gets one.
    if (!sharedRange_.empty())
        sharedRange_[block] = shared;
}

namespace {

// Offsets and lengths are 32-bit, and NoValue marks an empty entry.
void RequireDataSize(size_t bytes) {
    if (bytes >= NoValue)
        throw std::length_error("The statics data would pass 4 GiB: the edit was not made");
}

} // namespace

void StaticsStore::TrimRaggedEntries() {
    const size_t size = DataImage_.size();
    auto runsPast = [&](const IndexEntry& entry) {
        return !entry.IsEmpty() && uint64_t{entry.Offset} + entry.Length > size;
    };
    if (!raggedFound_) {
        ragged_.clear();
        for (uint32_t block = 0; block < geometry_.BlockCount(); ++block)
            if (runsPast(Entry(block)))
                ragged_.push_back(block);
        raggedFound_ = true;
    }
    for (const uint32_t block : ragged_) {
        const IndexEntry entry = Entry(block);
        if (!runsPast(entry))
            continue;
        const size_t count = WholeRecordsInside(entry, size).Count;
        ChangeEntry(block, count > 0 ? entry.Offset : NoValue,
                    count > 0 ? static_cast<uint32_t>(count * RecordSize) : NoValue,
                    SharedFlag(block).value_or(false));
    }
    ragged_.clear();
}

uint32_t StaticsStore::GrowData(std::span<const uint8_t> bytes) {
    TrimRaggedEntries();
    const size_t offset = DataImage_.size();
    RequireDataSize(offset + bytes.size());
    DataImage_.insert(DataImage_.end(), bytes.begin(), bytes.end());
    return static_cast<uint32_t>(offset);
}

uint8_t* StaticsStore::RewriteScratch(size_t records) {
    if (rewriteScratch_.size() < records * RecordSize)
        rewriteScratch_.resize(records * RecordSize);
    return rewriteScratch_.data();
}

void StaticsStore::RewriteInPlace(uint32_t block, BlockRange range, size_t kept) {
    // The journal keeps the bytes from the first one that differs, in one
    // run: an unchanged head costs nothing.
    uint8_t* const base = DataImage_.data() + range.First;
    const size_t length = kept * RecordSize;
    const size_t first = static_cast<size_t>(
        std::mismatch(rewriteScratch_.begin(),
                      rewriteScratch_.begin() + static_cast<std::ptrdiff_t>(length), base)
            .first -
        rewriteScratch_.begin());
    if (first < length) {
        journal_.NoteBytes(block, range.First + first, {base + first, length - first});
        std::memcpy(base + first, rewriteScratch_.data() + first, length - first);
    }
}

void StaticsStore::RewriteToCopy(uint32_t block, BlockRange range, size_t kept) {
    const std::span<const uint8_t> result(rewriteScratch_.data(), kept * RecordSize);
    // Dropping records from the end only shortens Length: the range's bytes,
    // which the other block reads too, stay as they are.
    if (result.empty() ||
        std::equal(result.begin(), result.end(), DataImage_.begin() + range.First))
        return;
    const uint32_t offset = GrowData(result);
    ChangeEntry(block, offset, static_cast<uint32_t>(result.size()), false);
}

size_t StaticsStore::StoreRewrite(uint32_t block, BlockRange range, size_t kept) {
    EditScope scope = BeginEdit();
    if (HasSharedRange(block))
        RewriteToCopy(block, range, kept);
    else
        RewriteInPlace(block, range, kept);
    const IndexEntry now = Entry(block);
    if (kept == 0)
        ChangeEntry(block, NoValue, NoValue, false);
    else
        ChangeEntry(block, now.Offset, static_cast<uint32_t>(kept * RecordSize),
                    *SharedFlag(block));
    if (scope.IsOutermost())
        scope.Finish(BlockStepText("Edit block ", block).View());
    else
        scope.Finish({});
    return kept;
}

void StaticsStore::ClearBlock(uint32_t block) {
    ClearBlocks(std::span<const uint32_t>(&block, 1));
}

void StaticsStore::ClearBlocks(std::span<const uint32_t> blocks) {
    for (uint32_t block : blocks)
        if (block >= geometry_.BlockCount())
            throw std::out_of_range("ClearBlocks: block " + std::to_string(block) +
                                    " lies beyond the map");
    EditScope scope = BeginEdit();
    journal_.ReserveEntries(blocks.size());
    for (uint32_t block : blocks)
        if (!Entry(block).IsEmpty())
            ChangeEntry(block, NoValue, NoValue, false);
    if (!scope.IsOutermost())
        scope.Finish({});
    else if (blocks.size() == 1)
        scope.Finish(BlockStepText("Clear block ", blocks[0]).View());
    else
        scope.Finish("Clear " + std::to_string(blocks.size()) + " blocks");
}

StaticsStore::RecordsMove StaticsStore::MakeRoomToAppend(uint32_t block, size_t end,
                                                         size_t addedLength) {
    const IndexEntry entry = Entry(block);
    const BlockRange range = WholeRecordsInside(entry, end);
    const size_t oldLength = range.Count * RecordSize;
    // Either the new records follow the block's range where it ends the data
    // (only such a range can grow in place: the flags are worked out for it
    // alone), or the block's records move to the end with the new ones after.
    const bool growsInPlace = range.Count > 0 && entry.Length == oldLength &&
                              range.First + oldLength == end && !HasSharedRange(block);
    const size_t movedLength = growsInPlace ? 0 : oldLength;
    RequireDataSize(end + movedLength + addedLength);
    ChangeEntry(block, growsInPlace ? entry.Offset : static_cast<uint32_t>(end),
                static_cast<uint32_t>(oldLength + addedLength), false);
    return {block, range.First, end, movedLength};
}

void StaticsStore::CopyRecords(const RecordsMove& move) {
    std::copy_n(DataImage_.data() + move.From, move.Length, DataImage_.data() + move.To);
}

void StaticsStore::AppendToBlock(uint32_t block, std::span<const StaticRecord> records) {
    const IndexEntry entry = Entry(block);
    if (records.empty())
        return;
    EditScope scope = BeginEdit();
    TrimRaggedEntries();
    const size_t end = DataImage_.size();
    const size_t addedLength = records.size() * RecordSize;
    DataImage_.resize(end + WholeRecordsInside(entry, end).Count * RecordSize + addedLength);
    const RecordsMove move = MakeRoomToAppend(block, end, addedLength);
    CopyRecords(move);
    const size_t at = move.AppendAt();
    DataImage_.resize(at + addedLength);
    for (size_t i = 0; i < records.size(); ++i)
        WriteRecord(records[i], std::span<uint8_t, RecordSize>(
                                    DataImage_.data() + at + i * RecordSize, RecordSize));
    scope.Finish(scope.IsOutermost() ? "Add " + std::to_string(records.size()) +
                                           " items to block " + std::to_string(block)
                                     : std::string());
}

namespace {

// Records an append takes before it shares the copying out among threads.
constexpr size_t RecordsPerThread = size_t{1} << 16;
// Each thread reads every new record to find its own: more than a few
// threads would only share out the reading.
constexpr unsigned MostAppendThreads = 4;

} // namespace

void StaticsStore::AppendToBlocks(std::span<const std::span<const PlacedRecord>> runs) {
    const uint32_t blockCount = geometry_.BlockCount();
    LargeVector<uint32_t> counts(blockCount, 0);
    for (std::span<const PlacedRecord> run : runs)
        for (const PlacedRecord& placed : run) {
            if (placed.Block >= blockCount)
                throw std::out_of_range("AppendToBlocks: block " + std::to_string(placed.Block) +
                                        " lies beyond the map");
            ++counts[placed.Block];
        }
    EditScope scope = BeginEdit();
    // Each block with new records may move to the end of the data image.
    size_t growth = 0;
    size_t added = 0;
    size_t blocks = 0;
    for (uint32_t block = 0; block < blockCount; ++block)
        if (counts[block] > 0) {
            growth += BlockBytes(block).size() + size_t{counts[block]} * RecordSize;
            added += counts[block];
            ++blocks;
        }
    journal_.ReserveEntries(blocks);
    // Room for every block's new records, placed block after block as
    // AppendToBlock places them, with `end` where the data image would end
    // after each: the image grows once, and is cut to `end` afterwards. Each
    // count then becomes where the block's next new record goes (the count
    // is read before it is overwritten). Only the entries change here; the
    // bytes are copied and written below.
    TrimRaggedEntries();
    size_t end = DataImage_.size();
    DataImage_.resize(end + growth);
    LargeVector<uint32_t>& next = counts;
    LargeVector<RecordsMove> moves;
    moves.reserve(blocks);
    for (uint32_t block = 0; block < blockCount; ++block) {
        if (counts[block] == 0)
            continue;
        const RecordsMove move = MakeRoomToAppend(block, end, size_t{counts[block]} * RecordSize);
        moves.push_back(move);
        end = move.AppendAt() + size_t{counts[block]} * RecordSize;
        next[block] = static_cast<uint32_t>(move.AppendAt());
    }
    DataImage_.resize(end);
    // The copies and the new records on every core, each thread taking the
    // blocks of a run of moves: no two write the same bytes, and none writes
    // where records are copied from (only past the image's old end).
    const unsigned threads = ThreadsFor(added, RecordsPerThread, MostAppendThreads);
    uint8_t* const data = DataImage_.data();
    ParallelFor(threads, threads, [&](size_t part) {
        const size_t firstMove = moves.size() * part / threads;
        const size_t endMove = moves.size() * (part + 1) / threads;
        if (firstMove == endMove)
            return;
        // The blocks' records lie anywhere in the image: those of a move a
        // little ahead are fetched while this one is copied.
        constexpr size_t Ahead = 16;
        for (size_t i = firstMove; i < endMove; ++i) {
            if (i + Ahead < endMove)
                PrefetchRange(DataImage_, moves[i + Ahead].From, moves[i + Ahead].Length);
            CopyRecords(moves[i]);
        }
        const uint32_t firstBlock = moves[firstMove].Block;
        const uint32_t blockSpan = moves[endMove - 1].Block - firstBlock;
        for (std::span<const PlacedRecord> run : runs)
            for (const PlacedRecord& placed : run) {
                if (placed.Block - firstBlock > blockSpan)
                    continue;
                uint32_t& at = next[placed.Block];
                WriteRecord(placed.Record, std::span<uint8_t, RecordSize>(data + at, RecordSize));
                at += RecordSize;
            }
    });
    scope.Finish(scope.IsOutermost() ? "Add " + std::to_string(added) + " items" : std::string());
}

std::vector<std::string> StaticsStore::Save(const std::string& indexPath,
                                            const std::string& dataPath,
                                            const SaveProgress& progress) const {
    if (!loaded_)
        throw std::logic_error("Save before Load");
    for (const std::string* path : {&indexPath, &dataPath})
        if (path->empty())
            throw CannotOpenFile(*path);
    if (IsSameFile(indexPath, dataPath))
        throw FileError(indexPath + " and " + dataPath +
                        " name the same file; nothing was written");
    // Blocks sharing one range are written once each: the offsets must still fit.
    if (CompactedDataSize() > NoValue)
        throw FileError(dataPath + " would be larger than 4 GiB; nothing was written");
    PairLock lock(indexPath, LockMode::Exclusive);
    std::vector<std::string> recovered = RecoverPair(indexPath, dataPath);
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
        PrefetchBlockRecords(IndexImage_, DataImage_, block + Lookahead);
        uint8_t* out = index.data() + size_t{block} * IndexEntrySize;
        BlockRange range = WholeRecordsInside(Entry(block), DataImage_.size());
        if (range.Count == 0) {
            StoreU32(out, NoValue);
            StoreU32(out + 4, NoValue);
        } else {
            uint32_t length = static_cast<uint32_t>(range.Count * RecordSize);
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
    CommitPair(indexFile, dataFile);
    indexStamp_ = StampOf(indexPath);
    dataStamp_ = StampOf(dataPath);
    savedState_ = journal_.State();
    if (historyChanged_)
        historyChanged_();
    return recovered;
}

} // namespace morvane
