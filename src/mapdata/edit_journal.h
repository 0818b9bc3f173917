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
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mapdata/byte_buffer.h"
#include "mapdata/journal_arena.h"

namespace morvane {

// What an undo or redo writes to: the two images and the per-block flag that
// says a block's range overlaps another block's (see StaticsStore; empty
// when no block's does). An entry noted while the flags were not worked out
// yet leaves them unknown again when it is put back.
struct JournalImages {
    ByteBuffer& Index;
    ByteBuffer& Data;
    std::vector<uint8_t>& SharedRange;
    bool& SharedRangeKnown;
};

inline constexpr size_t DefaultJournalBudget = size_t{512} << 20;

class EditJournal {
public:
    EditJournal() = default;
    EditJournal(const EditJournal& other);
    EditJournal(EditJournal&& other) noexcept;
    EditJournal& operator=(EditJournal other) noexcept;
    ~EditJournal();
    friend void swap(EditJournal& a, EditJournal& b) noexcept;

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

    // Before an index entry changes: its offset, length and shared flag now
    // (nothing while the flags are unknown).
    void NoteEntry(uint32_t block, uint32_t offset, uint32_t length, std::optional<bool> shared);
    // Room for this many more NoteEntry calls in the open step, for an edit
    // of many blocks that knows how many beforehand.
    void ReserveEntries(size_t count);
    // Before bytes of the data image are overwritten: their position and
    // their values now.
    void NoteBytes(uint32_t block, size_t position, std::span<const uint8_t> bytes);

    // Closes the innermost part. Closing the outermost records the step,
    // unless it changed nothing, and returns true when it did; then the oldest
    // steps are dropped while the history is over budget. When `blocks` is
    // given, it receives the blocks the step changed (sorted, once each).
    bool Close(std::string_view description, size_t dataSize,
               std::vector<uint32_t>* blocks = nullptr);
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
    std::string UndoText() const;
    std::string RedoText() const;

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
        uint32_t Block;  // the shared flag in the top bit, "unknown" in the next
        uint32_t Offset; // the other state's offset and length
        uint32_t Length;
    };
    struct RangeChange {
        uint64_t Position;
        uint64_t PoolOffset;
        uint32_t Size;
        uint32_t Block;
    };
    // The step being made, in vectors that keep their room from one small
    // step to the next (and take huge pages for a large one).
    struct OpenStep {
        LargeVector<EntryChange> Entries;
        LargeVector<RangeChange> Ranges;
        ByteBuffer Pool; // the earlier bytes of every range, in order
        size_t DataBefore = 0;
        // Empties it, giving back only the room of a large step.
        void Clear();
    };
    // A recorded step: one block of the arena holding this header, then its
    // range changes, its entry changes, the other state's bytes of every
    // range (the pool) and its description.
    struct Step {
        size_t BlockBytes = 0;
        size_t RangeCount = 0;
        size_t EntryCount = 0;
        size_t PoolSize = 0;
        size_t DescriptionSize = 0;
        size_t DataBefore = 0;
        size_t DataAfter = 0;
        ByteBuffer Tail;     // the bytes the step appended, while it is undone
        uint64_t Before = 0; // state numbers before and after the step
        uint64_t After = 0;

        std::span<RangeChange> Ranges();
        std::span<EntryChange> Entries();
        uint8_t* Pool();
        std::string_view Description() const;
        size_t Footprint() const { return BlockBytes + Tail.capacity(); }
        std::vector<uint32_t> Blocks();
    };

    Step* Record(std::string_view description, size_t dataAfter);
    Step* Clone(Step& step);
    void Destroy(Step* step);
    static void SwapEntry(EntryChange& change, JournalImages& images);
    static void SwapRange(uint8_t* pool, const RangeChange& change, ByteBuffer& data);
    void DropOldest();
    void PopNewest();

    JournalArena arena_;
    std::deque<Step*> steps_; // [0, done_) done, [done_, size) undone
    size_t done_ = 0;
    OpenStep open_;
    int depth_ = 0;
    uint64_t nextState_ = 1;
    uint64_t state_ = 0;
    size_t budget_ = DefaultJournalBudget;
    size_t footprint_ = 0;
    size_t dropped_ = 0;
};

} // namespace morvane
