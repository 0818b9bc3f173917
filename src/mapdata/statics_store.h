#pragma once
// The statics index and data files held whole in memory as two byte images.
// Every edit works on the images in place and is recorded in the edit journal,
// so that it can be undone; only Save writes the files, and it writes them
// compacted: block after block, with fresh offsets.
//
// A block is the whole 7-byte records of its range that lie inside the data
// image. A range running past the image's end, or a Length that is not a
// multiple of 7, never leads to a read or write outside the images: every
// reader, every rewrite and Save apply that one rule.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mapdata/byte_buffer.h"
#include "mapdata/edit_journal.h"
#include "mapdata/statics_format.h"

namespace morvane {

// The records of one block that lie whole inside a data image of dataSize
// bytes, as a byte range [first, first + count * 7).
struct BlockRange {
    size_t First = 0;
    size_t Count = 0;
};
BlockRange WholeRecordsInside(const IndexEntry& entry, size_t dataSize);

// Called with each block number as Save writes it (0 … BlockCount() - 1).
using SaveProgress = std::function<void(uint32_t block)>;

// What Load found: entries whose range runs past the data image or whose
// Length is not a multiple of 7, and what it did about an interrupted save
// of the pair (one line each; see RecoverPair).
struct LoadReport {
    size_t OutOfBoundsEntries = 0;
    std::vector<std::string> Recovered;
};

// What a file on disk was when it was read or written: a later difference
// means someone else changed it.
struct DiskStamp {
    std::string RealPath;
    uint64_t Device = 0, Inode = 0, Size = 0;
    int64_t ModifiedSeconds = 0, ModifiedNanoseconds = 0;
    friend bool operator==(const DiskStamp&, const DiskStamp&) = default;
};

// Offsets and lengths are 32-bit, so a data file larger than this is refused
// before it is read.
inline constexpr uint64_t MaxDataFileSize = uint64_t{1} << 32;

// For the in-place rewrite: given a record's position in its block and the
// record, the record to keep in its place (possibly changed), or nothing to
// drop it.
using RecordRewriter = std::function<std::optional<StaticRecord>(size_t, const StaticRecord&)>;

// Told, after each recorded edit, undo and redo, which blocks' records changed
// (sorted, each once).
using BlocksChangedListener = std::function<void(std::span<const uint32_t> blocks)>;

class StaticsStore {
public:
    // Groups the changes of one user action into one undoable step. Finish
    // records the step (a step that changed nothing is not recorded); a scope
    // left without Finish (an exception midway) puts back everything changed
    // inside it, so an action is all or nothing. A scope opened inside another
    // joins it: the outermost one's description names the step. Edits made
    // outside any scope are a step each.
    class EditScope {
    public:
        EditScope(EditScope&& other) noexcept;
        EditScope& operator=(EditScope&&) = delete;
        ~EditScope();
        // True for the scope whose Finish records the step.
        bool IsOutermost() const;
        void Finish(std::string_view description);

    private:
        friend class StaticsStore;
        explicit EditScope(StaticsStore& store);
        StaticsStore* store_;
        EditJournal::Mark mark_;
        uint64_t generation_;
        bool outermost_;
    };

    bool IsLoaded() const { return loaded_; }

    // Reads both files, then replaces the images. A failed Load (a file that
    // cannot be read, an index file of the wrong size, a data file over
    // MaxDataFileSize) throws FileError and keeps the previous images; sizes
    // are checked before anything is read.
    // The map's geometry follows the index file (ResolveMapGeometry).
    LoadReport Load(const std::string& indexPath, const std::string& dataPath,
                    const MapChoice& choice = {});
    // Takes both images from memory, with Load's checks.
    LoadReport Assign(ByteBuffer index, ByteBuffer data, const std::string& indexName = "index",
                      const MapChoice& choice = {});

    // The loaded map's size and number (the first map's before any Load).
    const MapGeometry& Geometry() const { return geometry_; }

    // Writes both files from the images: every entry, fresh offsets, Extra 0,
    // empty blocks as the empty marker; the data file holds exactly the
    // records of the non-empty blocks in block order. Both files are written
    // in full, then committed together (CommitPair) under the pair's lock:
    // on any failure (FileError) both targets stay as they were. Two paths
    // naming one file, or a data file that would pass 4 GiB, are refused
    // before anything is written. The images do not change. Returns what it
    // did about an earlier interrupted save (see RecoverPair). Must not be
    // called before a Load (std::logic_error).
    std::vector<std::string> Save(const std::string& indexPath, const std::string& dataPath,
                                  const SaveProgress& progress = {}) const;

    // The size of the data file Save would write.
    uint64_t CompactedDataSize() const;

    // True when the files at these paths are the ones last loaded or saved by
    // this store, and have changed on disk since (size, time, or identity).
    bool ChangedOnDisk(const std::string& indexPath, const std::string& dataPath) const;

    // The entry of a block as stored (block < Geometry().BlockCount()).
    IndexEntry Entry(uint32_t block) const;
    // The number of whole records of a block inside the data image; 0 for an
    // empty entry.
    size_t RecordCount(uint32_t block) const;
    // Record i (< RecordCount) of a block.
    StaticRecord Record(uint32_t block, size_t i) const;
    // The bytes of a block's whole records inside the data image.
    std::span<const uint8_t> BlockBytes(uint32_t block) const;

    // The in-place block rewrite: the records the rewriter keeps are packed,
    // in their old order, to the start of the block's range; Length becomes
    // their byte count, a block left with nothing gets the empty marker;
    // Offset, Extra and the image sizes stay. Returns the number kept.
    // A range that overlaps another block's is never written: when its records
    // change, the block gets a copy of its own at the end of the data image,
    // so that no other block changes.
    // The rewriter is any callable of RecordRewriter's form; a lambda given
    // straight is called inline, which for a block of a dozen records costs a
    // fraction of calls through a RecordRewriter.
    template <class Rewriter>
    requires std::invocable<Rewriter&, size_t, const StaticRecord&>
        size_t RewriteBlock(uint32_t block, Rewriter&& rewriter) {
        const IndexEntry entry = Entry(block);
        if (entry.IsEmpty())
            return 0;
        const BlockRange range = WholeRecordsInside(entry, DataImage_.size());
        return StoreRewrite(block, range, PackKept(range, rewriter));
    }
    // The rewrite that keeps nothing: the block gets the empty marker, and no
    // record bytes change.
    void ClearBlock(uint32_t block);
    // ClearBlock for many blocks as one edit, with room for the changes taken
    // at once: how an area edit empties the blocks wholly inside it. Throws
    // std::out_of_range, before anything changes, for a block beyond the map.
    void ClearBlocks(std::span<const uint32_t> blocks);
    // Appends records after the block's records. The range grows in place
    // when it ends the data image and no other block overlaps it; otherwise
    // the block's records and the new ones move to the end of the data image.
    // Throws std::length_error when the data image would pass 4 GiB.
    void AppendToBlock(uint32_t block, std::span<const StaticRecord> records);
    // AppendToBlock for many blocks at once, block after block, as one edit:
    // every record goes after its block's records, in the order given within
    // each block (the runs one after the other), written straight to its
    // place. Throws std::out_of_range, before anything changes, for a block
    // number beyond the map.
    void AppendToBlocks(std::span<const std::span<const PlacedRecord>> runs);

    EditScope BeginEdit() { return EditScope(*this); }

    // The images differ from what was last loaded or saved.
    bool IsModified() const { return journal_.State() != savedState_; }
    bool CanUndo() const { return journal_.CanUndo(); }
    bool CanRedo() const { return journal_.CanRedo(); }
    // Undo the last step / redo the last undone one; the step's description,
    // or an empty text when there is nothing to undo / redo.
    std::string Undo();
    std::string Redo();
    std::string UndoText() const { return journal_.UndoText(); }
    std::string RedoText() const { return journal_.RedoText(); }

    // The memory the undo history may hold (512 MiB unless set); the oldest
    // steps are dropped to stay within it.
    void SetJournalBudget(size_t bytes) { journal_.SetBudget(bytes); }
    size_t JournalBudget() const { return journal_.Budget(); }
    size_t JournalFootprint() const { return journal_.Footprint(); }
    // Steps dropped for the budget since the last Load: compare before and
    // after an edit to learn that the history was cut.
    size_t DroppedSteps() const { return journal_.DroppedSteps(); }

    void SetBlocksChangedListener(BlocksChangedListener listener) {
        blocksChanged_ = std::move(listener);
    }
    // Called whenever IsModified, CanUndo or CanRedo may have changed: after
    // each recorded step, undo, redo, Load and Save.
    void SetHistoryListener(std::function<void()> listener) {
        historyChanged_ = std::move(listener);
    }

    // Entries found out of bounds by the last Load.
    size_t OutOfBoundsEntries() const { return outOfBounds_; }
    // Counts up with every Load, so that a listing can tell it is stale.
    uint64_t Generation() const { return generation_; }

    std::span<const uint8_t> IndexImage() const { return IndexImage_; }
    std::span<const uint8_t> DataImage() const { return DataImage_; }

private:
    JournalImages Images() { return {IndexImage_, DataImage_, sharedRange_, sharedRangesFound_}; }
    // Sets the entry through the journal; `shared` is the block's new flag
    // (false is the only one an edit gives).
    void ChangeEntry(uint32_t block, uint32_t offset, uint32_t length, bool shared);
    // Works out the flags at the first edit that needs them.
    bool HasSharedRange(uint32_t block);
    // The block's flag, or nothing while the flags are unknown.
    std::optional<bool> SharedFlag(uint32_t block) const {
        if (!sharedRangesFound_)
            return std::nullopt;
        return !sharedRange_.empty() && sharedRange_[block] != 0;
    }
    // The rest of a rewrite once `kept` records are packed into
    // rewriteScratch_: the images and the journal; returns `kept`.
    size_t StoreRewrite(uint32_t block, BlockRange range, size_t kept);
    void RewriteInPlace(uint32_t block, BlockRange range, size_t kept);
    void RewriteToCopy(uint32_t block, BlockRange range, size_t kept);
    // Before the data image grows: an entry whose range runs past its end
    // would take the new bytes for records of its own, so it is cut to the
    // whole records it holds now (a change of the edit, undone with it).
    void TrimRaggedEntries();
    // Appends bytes to the data image; returns their offset.
    uint32_t GrowData(std::span<const uint8_t> bytes);
    // Room in rewriteScratch_ for a block's records.
    uint8_t* RewriteScratch(size_t records);
    // The kept records of a rewrite, packed into rewriteScratch_; their count.
    // Only reads the images.
    template <class Rewriter> size_t PackKept(BlockRange range, Rewriter& rewriter) {
        const uint8_t* const base = DataImage_.data() + range.First;
        // Written through a local pointer: the compiler would otherwise read
        // the buffer's address again after every byte it stores.
        uint8_t* const packed = RewriteScratch(range.Count);
        size_t kept = 0;
        for (size_t i = 0; i < range.Count; ++i) {
            const std::optional<StaticRecord> result =
                rewriter(i, ReadRecord(std::span<const uint8_t, RecordSize>(base + i * RecordSize,
                                                                            RecordSize)));
            if (result)
                WriteRecord(*result, std::span<uint8_t, RecordSize>(packed + kept++ * RecordSize,
                                                                    RecordSize));
        }
        return kept;
    }
    // Where a block's records are copied to make room after them.
    struct RecordsMove {
        uint32_t Block = 0;
        size_t From = 0;
        size_t To = 0;
        size_t Length = 0; // 0 when the range grows in place
        size_t AppendAt() const { return To + Length; }
    };
    // For an append of addedLength bytes to the block, in a data image with
    // room past `end` for the block's records and the new ones: the block's
    // records are to stay where they end at `end`, or to be copied to `end`
    // (CopyRecords); the entry takes its new place and length now. The new
    // records go at the move's AppendAt().
    RecordsMove MakeRoomToAppend(uint32_t block, size_t end, size_t addedLength);
    void CopyRecords(const RecordsMove& move);
    void Notify(std::span<const uint32_t> blocks) const;
    void Restarted();

    ByteBuffer IndexImage_;
    ByteBuffer DataImage_;
    MapGeometry geometry_;
    bool loaded_ = false;
    // The files as this store last read or wrote them.
    mutable DiskStamp indexStamp_, dataStamp_;
    size_t outOfBounds_ = 0;
    uint64_t generation_ = 0;

    EditJournal journal_;
    // Save is const to its callers; the saved state is bookkeeping of the
    // files, not of the images.
    mutable uint64_t savedState_ = 0;
    // Per block: 1 when its whole-record range overlaps another block's;
    // empty when no block's does. Worked out at the first edit that writes
    // record bytes (emptying a block writes none), and again after an undo
    // or redo of a change made before that.
    std::vector<uint8_t> sharedRange_;
    bool sharedRangesFound_ = false;
    // The blocks whose range runs past the data image, found at the first
    // growth after a Load, an undo or a redo.
    std::vector<uint32_t> ragged_;
    bool raggedFound_ = false;
    // Room for a block's rewritten records, kept from one rewrite to the next.
    ByteBuffer rewriteScratch_;
    BlocksChangedListener blocksChanged_;
    std::function<void()> historyChanged_;
};

// True when the entry is non-empty and its range breaks the limits of the
// formats (runs past the data image, or a Length not a multiple of 7).
bool IsOutOfBounds(const IndexEntry& entry, size_t dataSize);

} // namespace morvane
