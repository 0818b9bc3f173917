// Undo and redo of the store's edits: every kind of edit comes back byte for
// byte, a scope is all or nothing, the modified flag follows Save, Load, undo
// and redo, the history keeps to its budget, and a range that two blocks
// share is never written for one of them.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <stdexcept>
#include <vector>

#include "mapdata/statics_store.h"
#include "support/statics_fixture.h"
#include "support/temp_dir.h"

namespace morvane {
namespace {

using test::Images;
using test::Snapshot;
using test::StaticsBuilder;
using test::TempDir;

// Five fixed records that tell apart which record sits where; C holds the extremes of its fourth
// and fifth fields, and each record takes 7 bytes in the data image.
const StaticRecord A{0x0001, 1, 2, 3, 0};
const StaticRecord B{0x0E5E, 3, 7, -5, 0x0102};
const StaticRecord C{0xBFFF, 0, 0, -128, 0xFFFF};
const StaticRecord D{0x0010, 7, 7, 127, 1};
const StaticRecord E{0x0020, 4, 4, 0, 2};

// Reads through Record() for each index below RecordCount(), so an empty block gives an empty
// vector.
std::vector<StaticRecord> RecordsOf(const StaticsStore& store, uint32_t block) {
    std::vector<StaticRecord> records;
    for (size_t i = 0; i < store.RecordCount(block); ++i)
        records.push_back(store.Record(block, i));
    return records;
}

// Turns an index test into a rewriter: nullopt drops the record at that index, anything else keeps
// it unchanged.
RecordRewriter KeepWhere(std::function<bool(size_t)> keep) {
    return [keep](size_t i, const StaticRecord& record) -> std::optional<StaticRecord> {
        if (!keep(i))
            return std::nullopt;
        return record;
    };
}

// A small map (8 × 8 blocks) keeps the snapshots small.
StaticsStore SmallMap(const StaticsBuilder& builder) {
    StaticsStore store;
    // Only the first 64 index entries are kept, so blocks 0 … 63 exist and block 64 lies beyond
    // the map, which the refusal tests rely on.
    ByteBuffer index(builder.Index.begin(), builder.Index.begin() + 64 * IndexEntrySize);
    store.Assign(index, builder.Data, "index", MapChoice{std::nullopt, 64, 64});
    return store;
}

// Blocks 1 … 3 lie one after another; 4 and 5 share one range; 6 overlaps
// the second half of 5's; 9 ends the data image.
StaticsBuilder Messy() {
    StaticsBuilder builder;
    builder.Block(1, {A, B, C}).Block(2, {D}).Block(3, {E, A});
    // The four records lie after blocks 1 … 3; 28 bytes are all four, so 4 and 5 read B, C, D, E.
    const uint32_t shared = builder.AppendRecords({B, C, D, E});
    // Block 6 starts 14 bytes (two records) in, so it reads D, E; 0x55 is block 5's extra value,
    // which later checks expect to survive a copy.
    builder.Entry(4, shared, 28).Entry(5, shared, 28, 0x55).Entry(6, shared + 14, 14);
    builder.Block(9, {C, D});
    return builder;
}

// A named edit, run on a fresh store so that each case starts from the same images.
struct EditCase {
    const char* Name;
    std::function<void(StaticsStore&)> Edit;
};

TEST(EditJournal, UndoAndRedoRestoreTheImagesByteForByte) {
    // Keeps B's first field and changes the rest, so only the bytes after the first field differ.
    const StaticRecord changedB{0x0E5E, 6, 6, 9, 0x0304};
    const EditCase cases[] = {
        {"drop the middle record",
         [](StaticsStore& s) { s.RewriteBlock(1, KeepWhere([](size_t i) { return i != 1; })); }},
        {"drop the first record",
         [](StaticsStore& s) { s.RewriteBlock(3, KeepWhere([](size_t i) { return i != 0; })); }},
        {"drop the last record only",
         [](StaticsStore& s) { s.RewriteBlock(1, KeepWhere([](size_t i) { return i != 2; })); }},
        {"change a record in place",
         [&](StaticsStore& s) {
             // Replaces the record at index 1, which is B in block 1, and keeps the others.
             s.RewriteBlock(1, [&](size_t i, const StaticRecord& r) {
                 return std::optional<StaticRecord>(i == 1 ? changedB : r);
             });
         }},
        {"empty a block",
         [](StaticsStore& s) { s.RewriteBlock(2, KeepWhere([](size_t) { return false; })); }},
        {"rewrite a shared range",
         [](StaticsStore& s) { s.RewriteBlock(5, KeepWhere([](size_t i) { return i != 0; })); }},
        {"rewrite an overlapping range",
         [](StaticsStore& s) { s.RewriteBlock(6, KeepWhere([](size_t i) { return i != 0; })); }},
        {"append growing in place",
         [](StaticsStore& s) {
             // Block 9 was built last, so its range ends the data image and can grow there.
             s.AppendToBlock(9, std::vector{A, B});
         }},
        {"append moving the block", [](StaticsStore& s) { s.AppendToBlock(1, std::vector{D}); }},
        {"append to an empty block", [](StaticsStore& s) { s.AppendToBlock(7, std::vector{E}); }},
        {"append to a shared range", [](StaticsStore& s) { s.AppendToBlock(4, std::vector{A}); }},
        {"last block of the map",
         [](StaticsStore& s) {
             // Block 63 is the last index entry the small map keeps.
             s.AppendToBlock(63, std::vector{C, C});
         }},
        {"append to many blocks at once",
         [](StaticsStore& s) {
             // Block 9 appears twice and out of order, 7 starts empty and 4 shares its range with
             // 5.
             const std::vector<PlacedRecord> first{{9, A}, {1, D}, {7, E}, {9, B}};
             const std::vector<PlacedRecord> second{{4, A}, {63, C}, {1, E}};
             const std::span<const PlacedRecord> runs[] = {first, second};
             s.AppendToBlocks(runs);
         }},
        {"empty many blocks at once",
         [](StaticsStore& s) {
             // Blocks 7 and 63 are empty already; 4 shares its range with 5.
             const std::vector<uint32_t> blocks{1, 4, 7, 9, 63};
             s.ClearBlocks(blocks);
         }},
        {"several edits in one scope",
         [](StaticsStore& s) {
             auto scope = s.BeginEdit();
             // Block 1 goes A, B, C → C, then C, A after the append, then A after the last
             // rewrite; all of it is one step.
             s.RewriteBlock(1, KeepWhere([](size_t i) { return i == 2; }));
             s.AppendToBlock(1, std::vector{A});
             s.RewriteBlock(1, KeepWhere([](size_t i) { return i != 0; }));
             s.RewriteBlock(4, KeepWhere([](size_t) { return false; }));
             scope.Finish("several");
         }},
    };
    for (const EditCase& edit : cases) {
        SCOPED_TRACE(edit.Name);
        StaticsStore store = SmallMap(Messy());
        const Images before = Snapshot(store);
        edit.Edit(store);
        const Images after = Snapshot(store);
        // Without a change, the undo and redo checks below would pass for nothing.
        ASSERT_NE(after, before) << "the edit changed nothing";
        ASSERT_TRUE(store.CanUndo());
        EXPECT_FALSE(store.CanRedo());

        // A non-empty result means a step was undone.
        EXPECT_FALSE(store.Undo().empty());
        EXPECT_EQ(Snapshot(store), before);
        EXPECT_FALSE(store.CanUndo());
        ASSERT_TRUE(store.CanRedo());
        EXPECT_FALSE(store.Redo().empty());
        EXPECT_EQ(Snapshot(store), after);
        // A redo must leave the step undoable again with the same result.
        store.Undo();
        EXPECT_EQ(Snapshot(store), before) << "a second undo after a redo";
    }
}

// Messy() with the runs' records appended one block at a time, in block
// order, each block's in the order given: what an append at once must give.
StaticsStore AppendedOneByOne(std::span<const std::span<const PlacedRecord>> runs) {
    StaticsStore store = SmallMap(Messy());
    auto scope = store.BeginEdit();
    // The map orders by block and keeps each block's records in the order they come across the
    // runs.
    std::map<uint32_t, std::vector<StaticRecord>> byBlock;
    for (std::span<const PlacedRecord> run : runs)
        for (const PlacedRecord& placed : run)
            byBlock[placed.Block].push_back(placed.Record);
    for (const auto& [block, records] : byBlock)
        store.AppendToBlock(block, records);
    // One scope makes the per-block appends a single step, as AppendToBlocks makes.
    scope.Finish("one by one");
    return store;
}

// Many appends at once place every record as one AppendToBlock per block,
// in block order, would: blocks that end the data image grow in place, shared
// and other ranges move to its end, each block's records in the order given.
TEST(EditJournal, AppendsToManyBlocksAtOnceLandAsOneByOne) {
    const std::vector<PlacedRecord> first{{9, A}, {1, D}, {7, E}, {9, B}, {5, C}};
    const std::vector<PlacedRecord> second{{4, A}, {63, C}, {1, E}, {9, C}, {6, D}};
    const std::span<const PlacedRecord> runs[] = {first, second};
    const StaticsStore oneByOne = AppendedOneByOne(runs);
    StaticsStore atOnce = SmallMap(Messy());
    atOnce.AppendToBlocks(runs);
    EXPECT_EQ(Snapshot(atOnce), Snapshot(oneByOne));
    // Block 9's own C, D, then A and B from the first run and C from the second.
    EXPECT_EQ(RecordsOf(atOnce, 9), (std::vector{C, D, A, B, C}));
    // The text counts the ten placed records of both runs together.
    EXPECT_EQ(atOnce.UndoText(), "Add 10 items");

    // A block beyond the map is refused before anything changes.
    StaticsStore refused = SmallMap(Messy());
    const Images before = Snapshot(refused);
    // Block 64 comes after a valid block, so the check must cover the whole list before the append
    // to block 1 is made.
    const std::vector<PlacedRecord> beyond{{1, A}, {64, B}};
    const std::span<const PlacedRecord> beyondRun[] = {beyond};
    EXPECT_THROW(refused.AppendToBlocks(beyondRun), std::out_of_range);
    EXPECT_EQ(Snapshot(refused), before);
    EXPECT_FALSE(refused.CanUndo());
}

// An append of many records shares the copying out among threads, each
// taking a run of blocks: every block, the first and the last among them,
// must still get its records in the order given, across runs.
TEST(EditJournal, AManyRecordsAppendLandsAsOneByOne) {
    std::mt19937 random(7);
    std::vector<std::vector<PlacedRecord>> runs(3);
    // Each record's fields come from i, so every record says where it came from.
    for (size_t i = 0; i < 150000; ++i) {
        const StaticRecord record{static_cast<uint16_t>(i), static_cast<uint8_t>(i % 8),
                                  static_cast<uint8_t>(i / 8 % 8), static_cast<int8_t>(i % 256),
                                  static_cast<uint16_t>(i >> 16)};
        // Block 0 and 63 get the first and last records; the rest anywhere.
        const uint32_t block = i == 0 ? 0 : i == 149999 ? 63 : random() % 64;
        // i × 3 / 150000 splits the records into three runs of 50000: i = 49999 gives run 0, i =
        // 50000 gives run 1.
        runs[i * runs.size() / 150000].push_back({block, record});
    }
    const std::vector<std::span<const PlacedRecord>> spans(runs.begin(), runs.end());
    const StaticsStore oneByOne = AppendedOneByOne(spans);
    StaticsStore atOnce = SmallMap(Messy());
    atOnce.AppendToBlocks(spans);
    // EXPECT_TRUE reports a mismatch without printing the two large images.
    EXPECT_TRUE(Snapshot(atOnce) == Snapshot(oneByOne));
    // The last record of block 63 is i = 149999, whose first field holds i cut to 16 bits: 149999
    // − 131072 = 18927.
    EXPECT_EQ(atOnce.Record(63, atOnce.RecordCount(63) - 1).Graphic, 149999 & 0xFFFF);
    // A single undo takes back all 150000 records.
    atOnce.Undo();
    EXPECT_TRUE(Snapshot(atOnce) == Snapshot(SmallMap(Messy())));
}

// Emptying many blocks at once is one step, and leaves the images as
// emptying them one by one does; an already empty block changes nothing.
TEST(EditJournal, ClearingManyBlocksAtOnceLandsAsOneByOne) {
    // The list is out of order and holds the empty blocks 7 and 63 and the shared 4 and 5.
    const std::vector<uint32_t> blocks{9, 1, 5, 7, 63, 4};
    StaticsStore oneByOne = SmallMap(Messy());
    for (uint32_t block : blocks)
        oneByOne.ClearBlock(block);
    StaticsStore atOnce = SmallMap(Messy());
    atOnce.ClearBlocks(blocks);
    EXPECT_EQ(Snapshot(atOnce), Snapshot(oneByOne));
    // The text counts the listed blocks, empty ones included: six.
    EXPECT_EQ(atOnce.UndoText(), "Clear 6 blocks");
    atOnce.Undo();
    EXPECT_EQ(Snapshot(atOnce), Snapshot(SmallMap(Messy())));
    EXPECT_FALSE(atOnce.CanUndo()) << "one step for all of them";

    StaticsStore one = SmallMap(Messy());
    // A list of one block gets the single-block text.
    one.ClearBlocks(std::vector<uint32_t>{2});
    EXPECT_EQ(one.UndoText(), "Clear block 2");

    // A block beyond the map is refused before anything changes, the last
    // of the list as well as the first.
    for (const std::vector<uint32_t>& refusedList :
         {std::vector<uint32_t>{64, 1}, std::vector<uint32_t>{1, 2, 64}}) {
        StaticsStore refused = SmallMap(Messy());
        const Images before = Snapshot(refused);
        // Block 64 lies beyond the map, whether it is first or last in the list.
        EXPECT_THROW(refused.ClearBlocks(refusedList), std::out_of_range);
        EXPECT_EQ(Snapshot(refused), before);
        EXPECT_FALSE(refused.CanUndo());
    }
}

TEST(EditJournal, ARangeSharedWithAnotherBlockIsCopiedBeforeItChanges) {
    StaticsStore store = SmallMap(Messy());
    const auto block4 = RecordsOf(store, 4);
    const auto block6 = RecordsOf(store, 6);
    // The size before the edit is where a copied range is expected to start.
    const size_t dataSize = store.DataImage().size();

    // Block 5 loses its first record: blocks 4 and 6 read the same bytes.
    EXPECT_EQ(store.RewriteBlock(5, KeepWhere([](size_t i) { return i != 0; })), 3u);
    EXPECT_EQ(RecordsOf(store, 5), (std::vector{C, D, E}));
    EXPECT_EQ(RecordsOf(store, 4), block4);
    EXPECT_EQ(RecordsOf(store, 6), block6);
    EXPECT_EQ(store.Entry(5).Offset, dataSize) << "the copy lies at the end of the data image";
    // The copy keeps the entry's extra value; only the offset and size move.
    EXPECT_EQ(store.Entry(5).Extra, 0x55u);

    // Block 6 changes a record: block 4 keeps its own.
    store.RewriteBlock(6, [](size_t, const StaticRecord& r) {
        StaticRecord changed = r;
        changed.Color = 7;
        return std::optional<StaticRecord>(changed);
    });
    EXPECT_EQ(RecordsOf(store, 4), block4);
    EXPECT_EQ(store.Record(6, 0).Color, 7);

    // A shared range that only loses its last records stays where it is.
    const size_t grown = store.DataImage().size();
    // Keeping B, C of block 4's B, C, D, E only shortens the entry, so nothing is appended.
    store.RewriteBlock(4, KeepWhere([](size_t i) { return i < 2; }));
    EXPECT_EQ(store.DataImage().size(), grown);
    EXPECT_EQ(RecordsOf(store, 4), (std::vector{B, C}));
}

TEST(EditJournal, AScopeLeftByAnErrorPutsEverythingBackAndRecordsNothing) {
    StaticsStore store = SmallMap(Messy());
    // An earlier, finished step, so the history is not empty when the scope fails.
    store.RewriteBlock(2, KeepWhere([](size_t) { return false; }));
    const Images before = Snapshot(store);
    EXPECT_THROW(
        {
            auto scope = store.BeginEdit();
            store.RewriteBlock(1, KeepWhere([](size_t i) { return i != 0; }));
            store.AppendToBlock(5, std::vector{A, B});
            store.RewriteBlock(3,
                               [](size_t i, const StaticRecord& r) -> std::optional<StaticRecord> {
                                   // The exception comes after blocks 1 and 5 and the first record
                                   // of 3 are changed, so all three must be put back.
                                   if (i == 1)
                                       throw std::runtime_error("midway");
                                   StaticRecord changed = r;
                                   changed.Z = 1;
                                   return changed;
                               });
            scope.Finish("never");
        },
        std::runtime_error);
    EXPECT_EQ(Snapshot(store), before);
    // The failed scope added no step; only the rewrite of block 2 can be undone.
    EXPECT_EQ(store.UndoText(), "Edit block 2") << "only the earlier step is in the history";
    store.Undo();
    EXPECT_FALSE(store.CanUndo());
}

TEST(EditJournal, AStepThatChangesNothingIsNotRecorded) {
    StaticsStore store = SmallMap(Messy());
    {
        auto scope = store.BeginEdit();
        // Keeps every record unchanged, so the bytes stay the same.
        store.RewriteBlock(1, KeepWhere([](size_t) { return true; }));
        // Block 8 holds no records in Messy().
        store.RewriteBlock(8, KeepWhere([](size_t) { return false; })); // empty already
        store.AppendToBlock(3, std::span<const StaticRecord>());
        scope.Finish("nothing");
    }
    EXPECT_FALSE(store.CanUndo());
    EXPECT_FALSE(store.IsModified());
}

TEST(EditJournal, ModifiedFollowsSaveLoadUndoAndRedo) {
    TempDir dir;
    // The builder's index and data are written as the two files Load and Save take.
    Messy().WriteFiles(dir.File("i.mul"), dir.File("d.mul"));
    StaticsStore store;
    EXPECT_FALSE(store.IsModified());
    store.Load(dir.File("i.mul"), dir.File("d.mul"));
    EXPECT_FALSE(store.IsModified());

    auto dropFirst = KeepWhere([](size_t i) { return i != 0; });
    store.RewriteBlock(1, dropFirst);
    EXPECT_TRUE(store.IsModified());
    store.Undo();
    EXPECT_FALSE(store.IsModified()) << "back at the loaded state";
    store.Redo();
    EXPECT_TRUE(store.IsModified());

    store.Save(dir.File("i.mul"), dir.File("d.mul"));
    EXPECT_FALSE(store.IsModified());
    // Undo goes back before the saved edit, so the images differ from the files.
    store.Undo();
    EXPECT_TRUE(store.IsModified()) << "the files hold the edit, the images not";
    store.Redo();
    EXPECT_FALSE(store.IsModified()) << "back at the saved state";

    // After an undo, a new edit makes the saved state unreachable.
    store.Undo();
    // A new edit after the undo drops the redo step that led to the saved state.
    store.RewriteBlock(3, dropFirst);
    // Back at the loaded state, which is not the saved one, and with no earlier step.
    store.Undo();
    EXPECT_TRUE(store.IsModified());
    EXPECT_FALSE(store.CanUndo());

    store.RewriteBlock(2, dropFirst);
    store.Load(dir.File("i.mul"), dir.File("d.mul"));
    EXPECT_FALSE(store.IsModified());
    EXPECT_FALSE(store.CanUndo()) << "Load clears the history";
    EXPECT_FALSE(store.CanRedo());
}

TEST(EditJournal, TheOldestStepsAreDroppedToKeepTheBudget) {
    StaticsBuilder builder;
    // Ten blocks of five records each give six blocks to rewrite in the same way.
    for (uint32_t block = 0; block < 10; ++block)
        builder.Block(block, {A, B, C, D, E});
    StaticsStore store = SmallMap(builder);
    // Each step keeps four records (28 bytes) and the entry.
    auto dropFirst = KeepWhere([](size_t i) { return i != 0; });
    store.RewriteBlock(0, dropFirst);
    // One step's footprint, measured so the budget below holds exactly three such steps.
    const size_t oneStep = store.JournalFootprint();
    ASSERT_GT(oneStep, 28u);
    store.SetJournalBudget(3 * oneStep);
    std::vector<Images> states{Snapshot(store)};
    // Five more steps make six in all; a budget of three drops the three oldest.
    for (uint32_t block = 1; block < 6; ++block) {
        store.RewriteBlock(block, dropFirst);
        states.push_back(Snapshot(store));
    }
    EXPECT_EQ(store.DroppedSteps(), 3u);
    EXPECT_LE(store.JournalFootprint(), 3 * oneStep);
    for (int back = 1; back <= 3; ++back) {
        ASSERT_TRUE(store.CanUndo());
        store.Undo();
        // states holds the state after each of the six steps; three undos go back to states[4],
        // [3] and [2].
        EXPECT_EQ(Snapshot(store), states[states.size() - 1 - back]);
    }
    EXPECT_FALSE(store.CanUndo());
    EXPECT_TRUE(store.IsModified()) << "the loaded state can no longer be reached";

    // A step larger than the whole budget is not kept either.
    store.SetJournalBudget(0);
    EXPECT_FALSE(store.CanRedo());
    store.RewriteBlock(7, dropFirst);
    EXPECT_FALSE(store.CanUndo());
    EXPECT_EQ(store.RecordCount(7), 4u) << "the edit itself is made";
}

// Emptying a block needs no shared flags, so a first edit that only empties
// blocks leaves them unknown; its undo must not leave flags that were worked
// out after it.
TEST(EditJournal, AnUndoneClearBeforeTheFlagsWereKnownStillProtectsASharedRange) {
    StaticsStore store = SmallMap(Messy());
    const std::vector<StaticRecord> fourBefore = RecordsOf(store, 4);
    // The first edit only empties a block, so the shared flags stay unknown.
    store.ClearBlock(5);
    // The first rewrite works the flags out with block 5 empty.
    store.RewriteBlock(9, KeepWhere([](size_t i) { return i == 0; }));
    store.Undo();
    store.Undo();
    // Two undos bring back the loaded images, so block 5 reads block 4's range again.
    ASSERT_EQ(RecordsOf(store, 5), fourBefore) << "5 shares 4's range again";
    // Changing block 5 in place would change block 4 too, unless the flags put back by the undo
    // are unknown again.
    store.RewriteBlock(5, [](size_t, const StaticRecord& r) {
        StaticRecord changed = r;
        changed.Color ^= 0x00FF;
        return std::optional<StaticRecord>(changed);
    });
    EXPECT_EQ(RecordsOf(store, 4), fourBefore) << "5 got a copy of its own";
    EXPECT_NE(RecordsOf(store, 5), fourBefore);
    store.Undo();
    // Redo must replay the copy, not a write into the shared range.
    store.Redo();
    EXPECT_EQ(RecordsOf(store, 4), fourBefore);
}

// An entry whose range runs past the end of the data image holds the whole
// records inside it. Edits that grow the image must not hand it the new
// bytes as records of its own; undo puts its entry back as it was loaded.
TEST(EditJournal, AnEntryRunningPastTheDataKeepsItsRecordsWhenTheDataGrows) {
    StaticsBuilder builder = Messy();
    // C and D end the data image at tail, 14 bytes.
    const uint32_t tail = builder.AppendRecords({C, D});
    // 12 covers 21 bytes, three records, but only C and D lie inside the data; 13 starts at D and
    // runs far past; 14 starts 20 bytes in, beyond the last whole record, so it reads none.
    builder.Entry(12, tail, 21).Entry(13, tail + 7, 100).Entry(14, tail + 20, 7);
    const StaticRecord added[] = {E, A};
    const PlacedRecord placed[] = {{1, E}, {2, A}, {3, B}};
    const std::span<const PlacedRecord> run(placed);
    const EditCase cases[] = {
        {"a shared range copied",
         [](StaticsStore& store) {
             store.RewriteBlock(4, [](size_t, const StaticRecord& r) {
                 StaticRecord changed = r;
                 changed.Color ^= 0x0F0F;
                 return std::optional<StaticRecord>(changed);
             });
         }},
        {"records appended to one block",
         [&](StaticsStore& store) { store.AppendToBlock(1, added); }},
        {"records appended to many blocks",
         [&](StaticsStore& store) { store.AppendToBlocks(std::span(&run, 1)); }},
    };
    for (const EditCase& c : cases) {
        StaticsStore store = SmallMap(builder);
        const Images loaded = Snapshot(store);
        const std::vector<StaticRecord> twelve = RecordsOf(store, 12);
        const std::vector<StaticRecord> thirteen = RecordsOf(store, 13);
        ASSERT_EQ(twelve, (std::vector<StaticRecord>{C, D})) << c.Name;
        ASSERT_EQ(RecordsOf(store, 14), std::vector<StaticRecord>{}) << c.Name;
        c.Edit(store);
        // The edit must grow the data image, or the entries past its end would not be tested.
        ASSERT_GT(store.DataImage().size(), loaded.Data.size()) << c.Name;
        EXPECT_EQ(RecordsOf(store, 12), twelve) << c.Name;
        EXPECT_EQ(RecordsOf(store, 13), thirteen) << c.Name;
        EXPECT_EQ(RecordsOf(store, 14), std::vector<StaticRecord>{}) << c.Name;
        store.Undo();
        // The loaded snapshot includes the entries, so undo must put back 12, 13 and 14 as they
        // ran past the data.
        EXPECT_EQ(Snapshot(store), loaded) << c.Name;
        store.Redo();
        EXPECT_EQ(RecordsOf(store, 12), twelve) << c.Name;
        EXPECT_EQ(RecordsOf(store, 14), std::vector<StaticRecord>{}) << c.Name;
        // Undone, the next growth finds the entry running past the data again.
        store.Undo();
        // The same edit again must not take the bytes of the earlier, undone growth.
        c.Edit(store);
        EXPECT_EQ(RecordsOf(store, 12), twelve) << c.Name << ", again";
    }
}

TEST(EditJournal, ACopiedStoreHasItsOwnHistory) {
    StaticsStore store = SmallMap(Messy());
    const Images loaded = Snapshot(store);
    store.RewriteBlock(1, KeepWhere([](size_t i) { return i != 1; }));
    const Images afterFirst = Snapshot(store);
    store.RewriteBlock(4, KeepWhere([](size_t i) { return i != 0; }));
    const Images afterSecond = Snapshot(store);
    store.Undo();

    // The copy takes both the undo step for block 1 and the redo step for block 4.
    StaticsStore copy = store;
    EXPECT_EQ(copy.UndoText(), "Edit block 1");
    EXPECT_EQ(copy.RedoText(), "Edit block 4");
    copy.Undo();
    EXPECT_EQ(Snapshot(copy), loaded);
    EXPECT_EQ(Snapshot(store), afterFirst) << "the original does not follow its copy";
    store.Redo();
    EXPECT_EQ(Snapshot(store), afterSecond);
    copy.Redo();
    // The first redo replays block 1, the second block 4.
    copy.Redo();
    EXPECT_EQ(Snapshot(copy), afterSecond);

    // Assigning replaces the whole history.
    StaticsStore other = SmallMap(Messy());
    other.RewriteBlock(9, KeepWhere([](size_t) { return false; }));
    // Assignment replaces other's block-9 step with copy's history, so two undos reach the loaded
    // state.
    other = copy;
    EXPECT_EQ(other.UndoText(), "Edit block 4");
    other.Undo();
    other.Undo();
    EXPECT_EQ(Snapshot(other), loaded);
    EXPECT_FALSE(other.CanUndo());
}

TEST(EditJournal, ListenersHearTheChangedBlocks) {
    StaticsStore store = SmallMap(Messy());
    std::vector<std::vector<uint32_t>> heard;
    int history = 0;
    // Hears the blocks that changed, once for each finished step, undo and redo.
    store.SetBlocksChangedListener([&](std::span<const uint32_t> blocks) {
        heard.emplace_back(blocks.begin(), blocks.end());
    });
    store.SetHistoryListener([&] { ++history; });
    {
        auto scope = store.BeginEdit();
        store.RewriteBlock(3, [](size_t, const StaticRecord& r) {
            StaticRecord changed = r;
            changed.Color ^= 1;
            return std::optional<StaticRecord>(changed);
        });
        store.RewriteBlock(1, KeepWhere([](size_t) { return false; }));
        // Block 2 keeps every record, so it is not among the changed blocks.
        store.RewriteBlock(2, KeepWhere([](size_t) { return true; }));
        EXPECT_TRUE(heard.empty()) << "nothing is told before the step is finished";
        scope.Finish("two blocks");
    }
    store.Undo();
    store.Redo();
    // Block 2 is left out and the blocks come in ascending order, though 3 was edited before 1.
    const std::vector<uint32_t> expected{1, 3};
    // One for Finish, one for Undo and one for Redo.
    ASSERT_EQ(heard.size(), 3u);
    for (const auto& blocks : heard)
        EXPECT_EQ(blocks, expected);
    EXPECT_EQ(history, 3);
}

TEST(EditJournal, ARandomSequenceMatchesTheSnapshotsAlongTheWay) {
    std::mt19937 random(20261215);
    // Gives a value from 0 up to below-1.
    auto pick = [&](uint32_t below) { return static_cast<uint32_t>(random() % below); };
    auto someRecord = [&] {
        return StaticRecord{static_cast<uint16_t>(pick(0x10000)), static_cast<uint8_t>(pick(8)),
                            static_cast<uint8_t>(pick(8)), static_cast<int8_t>(pick(256) - 128),
                            static_cast<uint16_t>(pick(4))};
    };
    // 40 of the 64 blocks hold records; a few share ranges or overlap.
    StaticsBuilder builder;
    for (uint32_t block = 0; block < 40; ++block) {
        // Each block gets 0 to 5 records, so some are empty.
        std::vector<StaticRecord> records(pick(6));
        for (auto& record : records)
            record = someRecord();
        builder.Block(block, records);
    }
    // 35, 28 and 7 bytes are five, four and one records, read from offsets inside bytes that the
    // blocks above already hold.
    builder.Entry(50, 0, 35).Entry(51, 14, 28).Entry(52, 7, 7);
    StaticsStore store = SmallMap(builder);

    // The records of every block, as the edits so far should have left them.
    using Model = std::map<uint32_t, std::vector<StaticRecord>>;
    // Reads all 64 blocks, so a change to a block that no edit named shows up.
    auto modelOf = [&] {
        Model model;
        for (uint32_t block = 0; block < 64; ++block)
            model[block] = RecordsOf(store, block);
        return model;
    };
    // snapshots and models are a linear history; at is where the store stands in it.
    std::vector<Images> snapshots{Snapshot(store)};
    std::vector<Model> models{modelOf()};
    size_t at = 0;
    int recorded = 0;
    for (int round = 0; round < 400; ++round) {
        // Values 0 and 1 undo, 2 redoes and 3 … 9 make a scope of edits.
        const uint32_t action = pick(10);
        if (action < 2) {
            const bool done = !store.Undo().empty();
            // An undo succeeds only while there is an earlier state.
            ASSERT_EQ(done, at > 0) << round;
            at -= done ? 1 : 0;
        } else if (action < 3) {
            const bool done = !store.Redo().empty();
            // A redo succeeds only while a later state is kept.
            ASSERT_EQ(done, at + 1 < snapshots.size()) << round;
            at += done ? 1 : 0;
        } else {
            // Starts from the model at the current position, not from the newest one.
            Model expected = models[at];
            auto scope = store.BeginEdit();
            for (uint32_t edits = 1 + pick(3); edits > 0; --edits) {
                const uint32_t block = pick(64);
                // 0 empties the block, 1 and 2 append and 3 … 5 rewrite.
                const uint32_t kind = pick(6);
                if (kind == 0) {
                    store.ClearBlock(block);
                    expected[block].clear();
                } else if (kind < 3) {
                    std::vector<StaticRecord> added(1 + pick(3));
                    for (auto& record : added)
                        record = someRecord();
                    store.AppendToBlock(block, added);
                    expected[block].insert(expected[block].end(), added.begin(), added.end());
                } else {
                    std::vector<StaticRecord> kept;
                    const uint32_t seed = static_cast<uint32_t>(random());
                    store.RewriteBlock(
                        block, [&](size_t i, const StaticRecord& r) -> std::optional<StaticRecord> {
                            // Two bits of seed per record, repeating every 16 records: 0 drops it,
                            // 1 raises Z by one, 2 and 3 keep it; record 5 uses bits 10 and 11.
                            const uint32_t choice = (seed >> (i % 16 * 2)) & 3;
                            if (choice == 0)
                                return std::nullopt;
                            StaticRecord changed = r;
                            if (choice == 1)
                                changed.Z = static_cast<int8_t>(changed.Z + 1);
                            kept.push_back(changed);
                            return changed;
                        });
                    // The rewriter's kept records, in order, are what the block must now hold.
                    expected[block] = kept;
                }
            }
            scope.Finish("round " + std::to_string(round));
            const Images now = Snapshot(store);
            // A scope that changed nothing records no step, so the history only grows when the
            // images differ.
            if (now != snapshots[at]) {
                ++recorded;
                // A new step drops the states that could be redone.
                snapshots.resize(at + 1);
                models.resize(at + 1);
                snapshots.push_back(now);
                models.push_back(expected);
                ++at;
            }
        }
        ASSERT_EQ(Snapshot(store), snapshots[at]) << "round " << round;
        // Compares every block with the model at the current position.
        ASSERT_EQ(modelOf(), models[at])
            << "round " << round << ": a block changed that no edit named";
    }
    // More than 100 recorded steps show the rounds made real edits.
    EXPECT_GT(recorded, 100) << "the sequence made real edits";
}

} // namespace
} // namespace morvane
