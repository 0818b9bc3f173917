/*
 * Each edit is recorded as a compact step holding the earlier index entries and earlier data bytes
 * it changed. Undo swaps these with the images' current values in reverse order, and redo swaps
 * them in forward order. While an edit is open, Open, NoteEntry, NoteBytes and Close gather its
 * changes in growable vectors. The outermost Close packs them into one arena block, laid out as
 * header, range changes, entry changes, pool and description. Steps sit in a deque split by done_
 * into done and undone parts. A new step discards the undone part, the budget drops the oldest
 * steps, and each step's Before and After numbers give state_ its value.
 */
#include "mapdata/edit_journal.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

#include "mapdata/statics_format.h"

namespace morvane {

namespace {

// The top two bits of EntryChange::Block carry these flags, so a block number must fit in the
// remaining 30 bits.
constexpr uint32_t SharedBit = 0x80000000u;
constexpr uint32_t UnknownBit = 0x40000000u;
constexpr uint32_t BlockBits = ~(SharedBit | UnknownBit);

// An unset optional gives the unknown bit, true gives the shared bit, and false gives neither.
uint32_t FlagBits(std::optional<bool> shared) {
    return !shared ? UnknownBit : *shared ? SharedBit : 0;
}

// The open step's vectors keep their room for the next step unless it is
// more than this, which only a large edit needs.
constexpr size_t KeptOpenRoom = size_t{1} << 20;

// Swapping with an empty vector gives the memory back, while clear keeps the capacity for the next
// step. With 12-byte entry changes, a capacity above 87381 entries is freed.
template <class Vector> void ClearKeepingLittle(Vector& vector) {
    if (vector.capacity() * sizeof(vector[0]) > KeptOpenRoom)
        Vector().swap(vector);
    else
        vector.clear();
}

} // namespace

void EditJournal::OpenStep::Clear() {
    ClearKeepingLittle(Entries);
    ClearKeepingLittle(Ranges);
    ClearKeepingLittle(Pool);
}

// The range changes begin right after the header inside the same arena block, in the order Record
// writes them.
std::span<EditJournal::RangeChange> EditJournal::Step::Ranges() {
    return {std::launder(reinterpret_cast<RangeChange*>(this + 1)), RangeCount};
}

std::span<EditJournal::EntryChange> EditJournal::Step::Entries() {
    return {std::launder(reinterpret_cast<EntryChange*>(Ranges().data() + RangeCount)), EntryCount};
}

uint8_t* EditJournal::Step::Pool() {
    return reinterpret_cast<uint8_t*>(Entries().data() + EntryCount);
}

// The description sits at the end of the block, after the pool. Its start is worked out from the
// counts because this method is const.
std::string_view EditJournal::Step::Description() const {
    const auto* start = reinterpret_cast<const char*>(this + 1);
    return {start + RangeCount * sizeof(RangeChange) + EntryCount * sizeof(EntryChange) + PoolSize,
            DescriptionSize};
}

std::vector<uint32_t> EditJournal::Step::Blocks() {
    // A mark per block number rather than a sort: a whole-map step touches
    // every block, and this runs after each of them.
    uint32_t last = 0;
    for (const EntryChange& change : Entries())
        last = std::max(last, change.Block & BlockBits);
    for (const RangeChange& change : Ranges())
        last = std::max(last, change.Block);
    // The vector is sized by the largest block number, so one pass marks each block. Reading it in
    // order gives a sorted list with each block once: blocks 7, 2, 7 give {2, 7}. The flag bits
    // are masked off entry blocks first.
    std::vector<uint8_t> touched(size_t{last} + 1, 0);
    for (const EntryChange& change : Entries())
        touched[change.Block & BlockBits] = 1;
    for (const RangeChange& change : Ranges())
        touched[change.Block] = 1;
    std::vector<uint32_t> blocks;
    for (uint32_t block = 0; block <= last; ++block)
        if (touched[block])
            blocks.push_back(block);
    return blocks;
}

// Every step is cloned into this journal's own arena. If a clone throws, the clones already made
// are destroyed before the exception is rethrown.
EditJournal::EditJournal(const EditJournal& other)
    : done_(other.done_), open_(other.open_), depth_(other.depth_), nextState_(other.nextState_),
      state_(other.state_), budget_(other.budget_), footprint_(other.footprint_),
      dropped_(other.dropped_) {
    try {
        for (Step* step : other.steps_)
            steps_.push_back(Clone(*step));
    } catch (...) {
        for (Step* step : steps_)
            Destroy(step);
        throw;
    }
}

// The members start at their defaults and are swapped with other's, so other is left as an empty
// journal.
EditJournal::EditJournal(EditJournal&& other) noexcept {
    swap(*this, other);
}

// Taking other by value makes this both copy and move assignment; the old contents are destroyed
// along with other.
EditJournal& EditJournal::operator=(EditJournal other) noexcept {
    swap(*this, other);
    return *this;
}

EditJournal::~EditJournal() {
    for (Step* step : steps_)
        Destroy(step);
}

void swap(EditJournal& a, EditJournal& b) noexcept {
    using std::swap;
    // The steps and the arena they were cut from always move together.
    swap(a.arena_, b.arena_);
    swap(a.steps_, b.steps_);
    swap(a.done_, b.done_);
    swap(a.open_, b.open_);
    swap(a.depth_, b.depth_);
    swap(a.nextState_, b.nextState_);
    swap(a.state_, b.state_);
    swap(a.budget_, b.budget_);
    swap(a.footprint_, b.footprint_);
    swap(a.dropped_, b.dropped_);
}

// One block is sized for the header, the open step's arrays and the description, and they are
// copied in the order that Ranges, Entries, Pool and Description expect. Two ranges, three
// entries, 100 pool bytes and "Move" give sizeof(Step)+48+36+100+4 bytes.
EditJournal::Step* EditJournal::Record(std::string_view description, size_t dataAfter) {
    const size_t bytes = sizeof(Step) + open_.Ranges.size() * sizeof(RangeChange) +
                         open_.Entries.size() * sizeof(EntryChange) + open_.Pool.size() +
                         description.size();
    Step* step = ::new (arena_.Allocate(bytes)) Step;
    step->BlockBytes = bytes;
    step->RangeCount = open_.Ranges.size();
    step->EntryCount = open_.Entries.size();
    step->PoolSize = open_.Pool.size();
    step->DescriptionSize = description.size();
    step->DataBefore = open_.DataBefore;
    step->DataAfter = dataAfter;
    auto* at = reinterpret_cast<uint8_t*>(step + 1);
    at = reinterpret_cast<uint8_t*>(std::uninitialized_copy(
        open_.Ranges.begin(), open_.Ranges.end(), reinterpret_cast<RangeChange*>(at)));
    at = reinterpret_cast<uint8_t*>(std::uninitialized_copy(
        open_.Entries.begin(), open_.Entries.end(), reinterpret_cast<EntryChange*>(at)));
    at = std::copy(open_.Pool.begin(), open_.Pool.end(), at);
    std::copy(description.begin(), description.end(), at);
    return step;
}

// The Step copy constructs the header and its Tail, and the trailing arrays are then copied byte
// for byte.
EditJournal::Step* EditJournal::Clone(Step& step) {
    void* block = arena_.Allocate(step.BlockBytes);
    Step* copy = ::new (block) Step(step);
    std::memcpy(static_cast<void*>(copy + 1), static_cast<const void*>(&step + 1),
                step.BlockBytes - sizeof(Step));
    return copy;
}

// BlockBytes is read before the destructor runs, because Free needs the size the block was
// allocated with.
void EditJournal::Destroy(Step* step) {
    const size_t bytes = step->BlockBytes;
    step->~Step();
    arena_.Free(step, bytes);
}

void EditJournal::Clear() {
    for (Step* step : steps_)
        Destroy(step);
    steps_.clear();
    done_ = 0;
    open_.Clear();
    depth_ = 0;
    // A fresh number, so no state from before the Clear matches one after it.
    state_ = nextState_++;
    footprint_ = 0;
    dropped_ = 0;
}

EditJournal::Mark EditJournal::Open(size_t dataSize) {
    // Only the outermost Open resets the open step and records the data size before the edit; a
    // nested Open just returns a mark inside it.
    if (depth_++ == 0) {
        open_.Entries.clear();
        open_.Ranges.clear();
        open_.Pool.clear();
        open_.DataBefore = dataSize;
    }
    return Mark{open_.Entries.size(), open_.Ranges.size(), open_.Pool.size(), dataSize};
}

void EditJournal::NoteEntry(uint32_t block, uint32_t offset, uint32_t length,
                            std::optional<bool> shared) {
    open_.Entries.push_back({block | FlagBits(shared), offset, length});
}

void EditJournal::ReserveEntries(size_t count) {
    open_.Entries.reserve(open_.Entries.size() + count);
}

void EditJournal::NoteBytes(uint32_t block, size_t position, std::span<const uint8_t> bytes) {
    // The pool offset is the pool's size before the append, so each range points at its own bytes.
    open_.Ranges.push_back(
        {position, open_.Pool.size(), static_cast<uint32_t>(bytes.size()), block});
    open_.Pool.insert(open_.Pool.end(), bytes.begin(), bytes.end());
}

bool EditJournal::Close(std::string_view description, size_t dataSize,
                        std::vector<uint32_t>* blocks) {
    if (depth_ == 0)
        throw std::logic_error("edit journal: Close without Open");
    if (--depth_ > 0)
        return false;
    if (open_.Entries.empty() && open_.Ranges.empty() && dataSize == open_.DataBefore)
        return false;
    // A new edit ends the undone branch for good.
    while (steps_.size() > done_)
        PopNewest();
    // Undo and Redo answer with the description: it is never empty.
    Step* step = Record(description.empty() ? std::string_view("Edit") : description, dataSize);
    // Record has copied everything, so the open step is emptied, giving back only a large step's
    // room.
    open_.Clear();
    // After takes a fresh number, which becomes state_ only once the step is listed.
    step->Before = state_;
    step->After = nextState_;
    try {
        // Blocks and push_back may throw. Destroying the step then leaves no unlisted block in the
        // arena and leaves state_ and done_ unchanged.
        if (blocks)
            *blocks = step->Blocks();
        steps_.push_back(step);
    } catch (...) {
        Destroy(step);
        throw;
    }
    state_ = nextState_++;
    footprint_ += step->Footprint();
    ++done_;
    // This can drop even the step just recorded, if it alone exceeds the budget.
    while (footprint_ > budget_ && !steps_.empty())
        DropOldest();
    return true;
}

void EditJournal::RollBack(const Mark& mark, JournalImages images) {
    // Ranges are put back newest first, so a position noted twice ends up with its earliest bytes.
    for (size_t i = open_.Ranges.size(); i-- > mark.Ranges;)
        SwapRange(open_.Pool.data(), open_.Ranges[i], images.Data);
    for (size_t i = open_.Entries.size(); i-- > mark.Entries;)
        SwapEntry(open_.Entries[i], images);
    // This cuts off whatever was appended after the mark.
    images.Data.resize(mark.DataSize);
    open_.Ranges.resize(mark.Ranges);
    open_.Entries.resize(mark.Entries);
    open_.Pool.resize(mark.Pool);
    if (depth_ > 0)
        --depth_;
}

// The entry's current offset, length and shared flag are read, the stored ones are written, and
// the current ones are stored in change. Swapping twice therefore restores both sides.
void EditJournal::SwapEntry(EntryChange& change, JournalImages& images) {
    const uint32_t block = change.Block & BlockBits;
    uint8_t* entry = images.Index.data() + size_t{block} * IndexEntrySize;
    const IndexEntry now = ReadIndexEntry(std::span<const uint8_t, IndexEntrySize>(entry, 12));
    std::optional<bool> shared;
    // While the flags are unknown, shared stays unset, so the stored change gets the unknown bit.
    if (images.SharedRangeKnown)
        shared = !images.SharedRange.empty() && images.SharedRange[block] != 0;
    StoreU32(entry, change.Offset);
    StoreU32(entry + 4, change.Length);
    if (change.Block & UnknownBit) {
        images.SharedRangeKnown = false;
    } else if (images.SharedRangeKnown) {
        // No flags at all: no block's range is shared, unless this one was.
        const bool wasShared = (change.Block & SharedBit) != 0;
        // An empty SharedRange means no block is shared. One byte per block is allocated only when
        // a shared flag has to be put back.
        if (wasShared && images.SharedRange.empty())
            images.SharedRange.assign(images.Index.size() / IndexEntrySize, 0);
        if (!images.SharedRange.empty())
            images.SharedRange[block] = wasShared;
    }
    change = {block | FlagBits(shared), now.Offset, now.Length};
}

// swap_ranges exchanges the pool's bytes with the image's, so the pool then holds the other
// state's bytes for the opposite direction. The range must lie within the data.
void EditJournal::SwapRange(uint8_t* pool, const RangeChange& change, ByteBuffer& data) {
    std::swap_ranges(pool + change.PoolOffset, pool + change.PoolOffset + change.Size,
                     data.begin() + static_cast<std::ptrdiff_t>(change.Position));
}

std::string EditJournal::Undo(JournalImages images, std::vector<uint32_t>* blocks) {
    if (!CanUndo() || depth_ > 0)
        return {};
    Step& step = *steps_[--done_];
    // The footprint is taken off and added back because Tail's capacity changes in between.
    footprint_ -= step.Footprint();
    const std::span<RangeChange> ranges = step.Ranges();
    // Reverse order, as in RollBack, so the earliest bytes land last.
    for (size_t i = ranges.size(); i-- > 0;)
        SwapRange(step.Pool(), ranges[i], images.Data);
    const std::span<EntryChange> entries = step.Entries();
    for (size_t i = entries.size(); i-- > 0;)
        SwapEntry(entries[i], images);
    // What the step appended leaves the image and waits here for a redo.
    step.Tail.assign(images.Data.begin() + static_cast<std::ptrdiff_t>(step.DataBefore),
                     images.Data.end());
    images.Data.resize(step.DataBefore);
    footprint_ += step.Footprint();
    state_ = step.Before;
    if (blocks)
        *blocks = step.Blocks();
    return std::string(step.Description());
}

std::string EditJournal::Redo(JournalImages images, std::vector<uint32_t>* blocks) {
    if (!CanRedo() || depth_ > 0)
        return {};
    Step& step = *steps_[done_++];
    footprint_ -= step.Footprint();
    // The tail goes back first, so the data has the step's full size before the swaps. Assigning a
    // new buffer frees Tail's capacity, and the footprint is then lowered by that amount.
    images.Data.insert(images.Data.end(), step.Tail.begin(), step.Tail.end());
    step.Tail = ByteBuffer{};
    for (EntryChange& change : step.Entries())
        SwapEntry(change, images);
    for (const RangeChange& change : step.Ranges())
        SwapRange(step.Pool(), change, images.Data);
    footprint_ += step.Footprint();
    state_ = step.After;
    if (blocks)
        *blocks = step.Blocks();
    return std::string(step.Description());
}

std::string EditJournal::UndoText() const {
    // done_ - 1 is the newest done step.
    return CanUndo() ? std::string(steps_[done_ - 1]->Description()) : std::string();
}

std::string EditJournal::RedoText() const {
    return CanRedo() ? std::string(steps_[done_]->Description()) : std::string();
}

void EditJournal::SetBudget(size_t bytes) {
    budget_ = bytes;
    while (footprint_ > budget_ && !steps_.empty())
        DropOldest();
}

void EditJournal::DropOldest() {
    // Oldest first: the first done step, or, when all are undone, the one
    // furthest from the current state (redo can no longer reach past it).
    if (done_ > 0) {
        footprint_ -= steps_.front()->Footprint();
        Destroy(steps_.front());
        steps_.pop_front();
        --done_;
    } else {
        PopNewest();
    }
    // A step counts as dropped whichever end it came from.
    ++dropped_;
}

void EditJournal::PopNewest() {
    // Used both to cut off the undone branch and, when nothing is done, to meet the budget.
    footprint_ -= steps_.back()->Footprint();
    Destroy(steps_.back());
    steps_.pop_back();
}

} // namespace morvane
