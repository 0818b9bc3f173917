#pragma once
// The undo history of the statics images. Each step keeps only what its edit
// changed: the earlier offset and length of every index entry it touched, the
// earlier bytes of every record range it overwrote, and the data image's size
// before the step. Undo and redo swap those with what the images hold, so the
// same bytes serve both directions and the images come back byte for byte.
//
// The journal knows nothing of blocks' records; the statics store tells it
// what it is about to change (NoteEntry, NoteBytes) and hands it the images
// to put back (JournalImages).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "mapdata/byte_buffer.h"

namespace morvane {

// What an undo or redo writes to: the two images and the per-block flag that
// says a block's range overlaps another block's (see StaticsStore).
struct JournalImages {
    ByteBuffer& Index;
    ByteBuffer& Data;
    std::vector<uint8_t>& SharedRange;
};

inline constexpr size_t DefaultJournalBudget = size_t{512} << 20;

class EditJournal {
public:
    // A point inside the open step, to roll back to.
    struct Mark {
        size_t Entries = 0;
        size_t Ranges = 0;
        size_t Pool = 0;
        size_t DataSize = 0;
    };

    // Forgets every step, the open one included (Load).
    void Clear();

    // Opens a step, or a nested part of the open one; returns where to roll
    // back to. dataSize is the data image's size now.
    Mark Open(size_t dataSize);
    bool IsOpen() const { return depth_ > 0; }
    // True while only the outermost part is open.
    bool IsOutermost() const { return depth_ == 1; }

    // Before an index entry changes: its offset, length and shared flag now.
    void NoteEntry(uint32_t block, uint32_t offset, uint32_t length, bool shared);
    // Room for this many more NoteEntry calls in the open step, for an edit
    // of many blocks that knows how many beforehand.
    void ReserveEntries(size_t count);
    // Before bytes of the data image are overwritten: starts a range at
    // position (NoteBytes), then each further run of bytes that follows it
    // directly (ExtendBytes) with their values now.
    // `expected`: how many bytes this run may grow to, so that a step of one
    // block keeps them in one allocation.
    void NoteBytes(uint32_t block, size_t position, std::span<const uint8_t> bytes,
                   size_t expected = 0);
    void ExtendBytes(std::span<const uint8_t> bytes);

    // Closes the innermost part. Closing the outermost records the step,
    // unless it changed nothing, and returns true when it did; then the oldest
    // steps are dropped while the history is over budget. When `blocks` is
    // given, it receives the blocks the step changed (sorted, once each).
    bool Close(std::string description, size_t dataSize, std::vector<uint32_t>* blocks = nullptr);
    // Puts back everything changed since the mark and closes the innermost part.
    void RollBack(const Mark& mark, JournalImages images);

    bool CanUndo() const { return done_ > 0; }
    bool CanRedo() const { return done_ < steps_.size(); }
    // Undoes the last done step / redoes the first undone one. Returns its
    // description (empty when there was none) and, when `blocks` is given,
    // fills it with the blocks the step changed.
    std::string Undo(JournalImages images, std::vector<uint32_t>* blocks = nullptr);
    std::string Redo(JournalImages images, std::vector<uint32_t>* blocks = nullptr);
    // The description of the step Undo / Redo would take back / do again.
    const std::string& UndoText() const;
    const std::string& RedoText() const;

    // A number for the state the images are in: the same number whenever
    // undo and redo bring them back to the same bytes; a new one after every
    // Clear and every recorded step.
    uint64_t State() const { return state_; }

    // The bytes the history may hold; steps are dropped, oldest first, to
    // stay within it.
    void SetBudget(size_t bytes);
    size_t Budget() const { return budget_; }
    size_t Footprint() const { return footprint_; }
    // Steps dropped for the budget since the last Clear.
    size_t DroppedSteps() const { return dropped_; }

private:
    struct EntryChange {
        uint32_t Block;  // the shared flag in the top bit
        uint32_t Offset; // the other state's offset and length
        uint32_t Length;
    };
    struct RangeChange {
        uint64_t Position;
        uint64_t PoolOffset;
        uint32_t Size;
        uint32_t Block;
    };
    struct Step {
        std::string Description;
        std::vector<EntryChange> Entries;
        std::vector<RangeChange> Ranges;
        ByteBuffer Pool; // the other state's bytes of every range, in order
        size_t DataBefore = 0;
        size_t DataAfter = 0;
        ByteBuffer Tail;     // the bytes the step appended, while it is undone
        uint64_t Before = 0; // state numbers before and after the step
        uint64_t After = 0;
        size_t Footprint() const;
        std::vector<uint32_t> Blocks() const;
    };

    static void SwapEntry(EntryChange& change, JournalImages& images);
    static void SwapRange(Step& step, const RangeChange& change, ByteBuffer& data);
    void DropOldest();

    std::deque<Step> steps_; // [0, done_) done, [done_, size) undone
    size_t done_ = 0;
    Step open_;
    int depth_ = 0;
    uint64_t nextState_ = 1;
    uint64_t state_ = 0;
    size_t budget_ = DefaultJournalBudget;
    size_t footprint_ = 0;
    size_t dropped_ = 0;
};

} // namespace morvane
