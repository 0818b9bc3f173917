#include "mapdata/edit_journal.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "mapdata/statics_format.h"

namespace morvane {

namespace {

constexpr uint32_t SharedBit = 0x80000000u;

const std::string NoText;

} // namespace

namespace {

// A kept step gives back what its vectors grew beyond their contents, unless
// that is little: reallocating every small step would cost more than it saves.
template <class Vector> void ShrinkIfWasteful(Vector& vector) {
    constexpr size_t Little = 4096;
    if ((vector.capacity() - vector.size()) * sizeof(vector[0]) > Little)
        vector.shrink_to_fit();
}

} // namespace

size_t EditJournal::Step::Footprint() const {
    return sizeof(Step) + Description.capacity() + Entries.capacity() * sizeof(EntryChange) +
           Ranges.capacity() * sizeof(RangeChange) + Pool.capacity() + Tail.capacity();
}

std::vector<uint32_t> EditJournal::Step::Blocks() const {
    // A mark per block number rather than a sort: a whole-map step touches
    // every block, and this runs after each of them.
    uint32_t last = 0;
    for (const EntryChange& change : Entries)
        last = std::max(last, change.Block & ~SharedBit);
    for (const RangeChange& change : Ranges)
        last = std::max(last, change.Block);
    std::vector<uint8_t> touched(size_t{last} + 1, 0);
    for (const EntryChange& change : Entries)
        touched[change.Block & ~SharedBit] = 1;
    for (const RangeChange& change : Ranges)
        touched[change.Block] = 1;
    std::vector<uint32_t> blocks;
    for (uint32_t block = 0; block <= last; ++block)
        if (touched[block])
            blocks.push_back(block);
    return blocks;
}

void EditJournal::Clear() {
    steps_.clear();
    done_ = 0;
    open_ = Step{};
    depth_ = 0;
    state_ = nextState_++;
    footprint_ = 0;
    dropped_ = 0;
}

EditJournal::Mark EditJournal::Open(size_t dataSize) {
    if (depth_++ == 0) {
        open_ = Step{};
        open_.DataBefore = dataSize;
    }
    return Mark{open_.Entries.size(), open_.Ranges.size(), open_.Pool.size(), dataSize};
}

void EditJournal::NoteEntry(uint32_t block, uint32_t offset, uint32_t length, bool shared) {
    open_.Entries.push_back({block | (shared ? SharedBit : 0), offset, length});
}

void EditJournal::ReserveEntries(size_t count) {
    open_.Entries.reserve(open_.Entries.size() + count);
}

void EditJournal::NoteBytes(uint32_t block, size_t position, std::span<const uint8_t> bytes,
                            size_t expected) {
    // Only a step's first run: later ones grow the pool as a vector grows.
    if (open_.Pool.empty())
        open_.Pool.reserve(expected);
    open_.Ranges.push_back({position, open_.Pool.size(), 0, block});
    ExtendBytes(bytes);
}

void EditJournal::ExtendBytes(std::span<const uint8_t> bytes) {
    open_.Pool.insert(open_.Pool.end(), bytes.begin(), bytes.end());
    open_.Ranges.back().Size += static_cast<uint32_t>(bytes.size());
}

bool EditJournal::Close(std::string description, size_t dataSize, std::vector<uint32_t>* blocks) {
    if (depth_ == 0)
        throw std::logic_error("edit journal: Close without Open");
    if (--depth_ > 0)
        return false;
    Step step = std::move(open_);
    open_ = Step{};
    step.DataAfter = dataSize;
    if (step.Entries.empty() && step.Ranges.empty() && step.DataAfter == step.DataBefore)
        return false;
    // A new edit ends the undone branch for good.
    while (steps_.size() > done_) {
        footprint_ -= steps_.back().Footprint();
        steps_.pop_back();
    }
    // Undo and Redo answer with the description: it is never empty.
    step.Description = description.empty() ? std::string("Edit") : std::move(description);
    ShrinkIfWasteful(step.Entries);
    ShrinkIfWasteful(step.Ranges);
    ShrinkIfWasteful(step.Pool);
    step.Before = state_;
    step.After = state_ = nextState_++;
    if (blocks)
        *blocks = step.Blocks();
    footprint_ += step.Footprint();
    steps_.push_back(std::move(step));
    ++done_;
    while (footprint_ > budget_ && !steps_.empty())
        DropOldest();
    return true;
}

void EditJournal::RollBack(const Mark& mark, JournalImages images) {
    for (size_t i = open_.Ranges.size(); i-- > mark.Ranges;)
        SwapRange(open_, open_.Ranges[i], images.Data);
    for (size_t i = open_.Entries.size(); i-- > mark.Entries;)
        SwapEntry(open_.Entries[i], images);
    images.Data.resize(mark.DataSize);
    open_.Ranges.resize(mark.Ranges);
    open_.Entries.resize(mark.Entries);
    open_.Pool.resize(mark.Pool);
    if (depth_ > 0)
        --depth_;
}

void EditJournal::SwapEntry(EntryChange& change, JournalImages& images) {
    const uint32_t block = change.Block & ~SharedBit;
    uint8_t* entry = images.Index.data() + size_t{block} * IndexEntrySize;
    const IndexEntry now = ReadIndexEntry(std::span<const uint8_t, IndexEntrySize>(entry, 12));
    const bool shared = images.SharedRange[block] != 0;
    StoreU32(entry, change.Offset);
    StoreU32(entry + 4, change.Length);
    images.SharedRange[block] = (change.Block & SharedBit) != 0;
    change = {block | (shared ? SharedBit : 0), now.Offset, now.Length};
}

void EditJournal::SwapRange(Step& step, const RangeChange& change, ByteBuffer& data) {
    std::swap_ranges(step.Pool.begin() + static_cast<std::ptrdiff_t>(change.PoolOffset),
                     step.Pool.begin() +
                         static_cast<std::ptrdiff_t>(change.PoolOffset + change.Size),
                     data.begin() + static_cast<std::ptrdiff_t>(change.Position));
}

std::string EditJournal::Undo(JournalImages images, std::vector<uint32_t>* blocks) {
    if (!CanUndo() || depth_ > 0)
        return {};
    Step& step = steps_[--done_];
    footprint_ -= step.Footprint();
    for (size_t i = step.Ranges.size(); i-- > 0;)
        SwapRange(step, step.Ranges[i], images.Data);
    for (size_t i = step.Entries.size(); i-- > 0;)
        SwapEntry(step.Entries[i], images);
    // What the step appended leaves the image and waits here for a redo.
    step.Tail.assign(images.Data.begin() + static_cast<std::ptrdiff_t>(step.DataBefore),
                     images.Data.end());
    images.Data.resize(step.DataBefore);
    footprint_ += step.Footprint();
    state_ = step.Before;
    if (blocks)
        *blocks = step.Blocks();
    return step.Description;
}

std::string EditJournal::Redo(JournalImages images, std::vector<uint32_t>* blocks) {
    if (!CanRedo() || depth_ > 0)
        return {};
    Step& step = steps_[done_++];
    footprint_ -= step.Footprint();
    images.Data.insert(images.Data.end(), step.Tail.begin(), step.Tail.end());
    step.Tail = ByteBuffer{};
    for (EntryChange& change : step.Entries)
        SwapEntry(change, images);
    for (const RangeChange& change : step.Ranges)
        SwapRange(step, change, images.Data);
    footprint_ += step.Footprint();
    state_ = step.After;
    if (blocks)
        *blocks = step.Blocks();
    return step.Description;
}

const std::string& EditJournal::UndoText() const {
    return CanUndo() ? steps_[done_ - 1].Description : NoText;
}

const std::string& EditJournal::RedoText() const {
    return CanRedo() ? steps_[done_].Description : NoText;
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
        footprint_ -= steps_.front().Footprint();
        steps_.pop_front();
        --done_;
    } else {
        footprint_ -= steps_.back().Footprint();
        steps_.pop_back();
    }
    ++dropped_;
}

} // namespace morvane
