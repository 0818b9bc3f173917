// Area erase, the area export's scan and procedure, and filter removal, on
// small statics images built in code.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>

#include "areatools/area_erase.h"
#include "areatools/area_export.h"
#include "areatools/area_move.h"
#include "areatools/filter_removal.h"
#include "mapdata/disk_steps.h"
#include "support/statics_fixture.h"
#include "support/temp_dir.h"

namespace morvane {
namespace {

using test::FirstMap;
using test::Images;
using test::Item;
using test::Records;
using test::Snapshot;
using test::StaticsBuilder;
using test::TempDir;

// Copies the 12 bytes of one block's index entry, which sit at block × 12 in the index image;
// block 3*512 starts at byte 18432.
std::vector<uint8_t> EntryOf(const StaticsStore& store, uint32_t block) {
    auto bytes = store.IndexImage().subspan(size_t{block} * 12, 12);
    return {bytes.begin(), bytes.end()};
}

// Graphics of every item left in the store.
std::set<uint16_t> Graphics(const StaticsStore& store) {
    // A set keeps each graphic once. The tests that compare against it give every item its own
    // graphic, so the set tells exactly which items are left.
    std::set<uint16_t> graphics;
    for (uint32_t block = 0; block < store.Geometry().BlockCount(); ++block)
        for (const StaticRecord& record : Records(store, block))
            graphics.insert(record.Graphic);
    return graphics;
}

// Items placed to test the bounds: graphic g stands at the cell in the comment.
StaticsBuilder BoundsMap() {
    StaticsBuilder map;
    // CellX 200 is stored as it is, not clipped to 0..7. Item 3 therefore stands at X 200 although
    // its record lies in block 0.
    map.Block(0, {Item(1, 0, 0), Item(2, 5, 5), Item(3, 200, 0)}); // (0,0) (5,5) (200,0)
    map.Block(FirstMap.BlockNumber(100, 100), {Item(4, 4, 4)});    // (100,100)
    map.Block(FirstMap.BlockNumber(50, 200), {Item(5, 2, 0)});     // (50,200)
    // The last block is the map's far corner: column 767, row 511. Cell (7,7) there is X 6143, Y
    // 4095.
    map.Block(FirstMap.BlockCount() - 1, {Item(6, 7, 7)});         // (6143,4095)
    return map;
}

// FromIntegers takes the bounds as unsigned, so −1 becomes the largest value. As an upper bound it
// reaches the last block. As a lower bound it leaves a reversed range, which erases nothing.
// Bounds are inclusive at both ends, and bounds past the map's edge act as the edge.
TEST(EraseArea, BoundsAreUnsignedAndInclusive) {
    struct Case {
        const char* name;
        int32_t x1, x2, y1, y2;
        std::set<uint16_t> left;
    } cases[] = {
        {"all zero: only cell (0,0)", 0, 0, 0, 0, {2, 3, 4, 5, 6}},
        {"the form's texts: the whole map", 0, 6144, 0, 4096, {}},
        {"upper bounds inclusive; CellX used as stored", 0, 100, 0, 100, {3, 5, 6}},
        {"single column of cells", 50, 50, 0, 4095, {1, 2, 3, 4, 6}},
        {"reversed X", 100, 50, 0, 4095, {1, 2, 3, 4, 5, 6}},
        {"reversed Y", 0, 6143, 10, 9, {1, 2, 3, 4, 5, 6}},
        {"beyond the map", 0, 10000, 0, 10000, {}},
        {"negative upper bound reaches the last block", 100, -1, 100, -1, {1, 2, 3, 5}},
        {"negative lower bound erases nothing", -5, 6143, 0, 4095, {1, 2, 3, 4, 5, 6}},
        {"last cell of the map", 6143, 6143, 4095, 4095, {1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        StaticsStore store = BoundsMap().Store();
        // None of these blocks shares its range with another block, so erasing here leaves the
        // data image exactly as long as before.
        size_t before = store.DataImage().size();
        size_t erased = EraseArea(store, AreaBounds::FromIntegers(c.x1, c.x2, c.y1, c.y2));
        EXPECT_EQ(Graphics(store), c.left) << c.name;
        // Each of the six items has its own graphic, so the erased count is 6 minus the graphics
        // left.
        EXPECT_EQ(erased, 6 - c.left.size()) << c.name;
        EXPECT_EQ(store.DataImage().size(), before) << c.name;
    }
}

TEST(EraseArea, KeepsTheOthersPackedInOrderAndEmptiesBlocks) {
    // Rectangle (10,20)-(12,22) touches only block 1*512+2 (X 8..15, Y 16..23):
    // items with CellX 2..4 and CellY 4..6 go.
    StaticsBuilder map;
    // Two stray bytes come first, so the block's records start at offset 2 rather than 0.
    map.AppendData({0xAA, 0xBB}); // a gap before the block's range
    const uint32_t block = 1 * 512 + 2;
    const std::vector<StaticRecord> records = {
        Item(10, 1, 4), Item(11, 2, 4, -5, 0x0102), Item(12, 4, 6), Item(13, 5, 5),
        Item(14, 3, 7), Item(15, 3, 5, 9, 7),       Item(16, 0, 0)};
    uint32_t offset = map.AppendRecords(records);
    // Length 49 is the 7 records of 7 bytes each. The extra value has to survive every rewrite of
    // the entry.
    map.Entry(block, offset, 7 * 7, 0xDEADBEEF);
    // Block numbers run down a column, 512 rows per column. Block + 1 is therefore column 1, row 3
    // (Y 24..31), which lies outside the rectangle.
    map.Block(block + 1, {Item(20, 3, 0)}); // the next block down: Y 24, outside
    // A second block reads the gap and the start of the first one's range.
    map.Block(3 * 512, {Item(21, 0, 0)}).Entry(3 * 512, 0, 7, 0x11);
    StaticsStore store = map.Store();
    const std::vector<uint8_t> dataBefore(store.DataImage().begin(), store.DataImage().end());

    // Of the seven items, 11 (2,4), 12 (4,6) and 15 (3,5) fall in CellX 2..4 and CellY 4..6. Items
    // 10, 13, 14 and 16 miss on X or Y.
    EXPECT_EQ(EraseArea(store, AreaBounds::FromIntegers(10, 12, 20, 22)), 3u);
    EXPECT_EQ(Records(store, block), (std::vector<StaticRecord>{Item(10, 1, 4), Item(13, 5, 5),
                                                                Item(14, 3, 7), Item(16, 0, 0)}));
    // The range that the other block reads stays as it was: the kept records
    // went to a copy at the end of the data image.
    const auto size = static_cast<uint32_t>(dataBefore.size());
    // The four kept records were written at the old end of the data image, so the new offset
    // equals the old size and the length is 4 × 7 = 28.
    EXPECT_EQ(EntryOf(store, block), test::EntryBytes(size, 4 * 7, 0xDEADBEEF));
    auto data = store.DataImage();
    EXPECT_TRUE(std::equal(dataBefore.begin(), dataBefore.end(), data.begin()));
    // The data image grows by exactly the 28 bytes of the copied records.
    EXPECT_EQ(data.size(), dataBefore.size() + 28);
    // Block 3*512 still reads the two gap bytes and the first five bytes of the original first
    // record.
    EXPECT_EQ(EntryOf(store, 3 * 512), test::EntryBytes(0, 7, 0x11));
    EXPECT_EQ(Records(store, block + 1), std::vector<StaticRecord>{Item(20, 3, 0)});

    // Erasing the rest of the block writes the empty marker and keeps Extra.
    EraseArea(store, AreaBounds::FromIntegers(8, 15, 16, 23));
    EXPECT_EQ(EntryOf(store, block), test::EntryBytes(NoValue, NoValue, 0xDEADBEEF));
    // An empty block needs no bytes, so the second erase does not grow the data image.
    EXPECT_EQ(store.DataImage().size(), dataBefore.size() + 28);
}

TEST(EraseArea, EmptyAndOutOfBoundsEntriesAreNeverReadPast) {
    StaticsBuilder map;
    map.Block(0, {Item(1, 0, 0), Item(2, 1, 0)});
    map.Entry(1, 100, 0, 5);      // empty: Length 0
    map.Entry(2, NoValue, 14, 6); // empty: Offset all ones
    map.Entry(3, 0, NoValue, 7);  // empty: Length all ones
    map.Entry(4, 1000000, 14, 8); // starts beyond the data image
    map.Entry(5, 7, 100, 9);      // runs past the end: one whole record inside
    map.Entry(6, 0, 10, 10);      // not a multiple of 7: one whole record
    StaticsStore store = map.Store();
    std::vector<std::vector<uint8_t>> before;
    // Keep the entries of the three empty blocks, so the test can later show that the erase did
    // not rewrite them.
    for (uint32_t block = 1; block <= 3; ++block)
        before.push_back(EntryOf(store, block));

    // X 1 with Y 0..63 covers rows 0 through 7 of column 0, which are blocks 0 to 7, so every odd
    // entry above lies inside the area.
    EraseArea(store, AreaBounds::FromIntegers(1, 1, 0, 63));
    for (uint32_t block = 1; block <= 3; ++block)
        EXPECT_EQ(EntryOf(store, block), before[block - 1]) << "empty entry of block " << block;
    // Block 0 loses item 2 at (1,0) but its bytes stay behind item 1. Block 5's
    // one whole record inside the image is those bytes, item 2 at (1,41): erased.
    // Block 6's one whole record is item 1 at (0,48): kept, Length cut to 7.
    EXPECT_EQ(Records(store, 0), std::vector<StaticRecord>{Item(1, 0, 0)});
    EXPECT_EQ(EntryOf(store, 4), test::EntryBytes(NoValue, NoValue, 8))
        << "no whole record inside: the block is empty by the store's rule";
    // Block 5's one whole record was erased, so its entry becomes the empty marker. The extra
    // value 9 is kept.
    EXPECT_EQ(EntryOf(store, 5), test::EntryBytes(NoValue, NoValue, 9));
    // Ten bytes hold one whole record and three bytes more. The kept record stays at offset 0, and
    // only its seven bytes are counted.
    EXPECT_EQ(EntryOf(store, 6), test::EntryBytes(0, 7, 10));
}

// An entry of Offset 0 and Length 0 holds no record. The area passes fetch
// the records of the blocks a few columns or rows ahead of the one they
// read, and must pass such an entry over as they read it: fetching "every
// line" of its range once ran on without end.
TEST(AreaPasses, AnEntryOfOffsetAndLengthZeroAheadIsPassedOver) {
    StaticsBuilder map;
    // Both of these records lie at offset 0, the same offset that the zero-length entries below
    // point at.
    map.Block(0, {Item(1, 0, 0), Item(2, 1, 0)});
    for (uint32_t column = 1; column <= 80; ++column)
        map.Entry(column * FirstMap.BlockRows(), 0, 0);
    for (uint32_t row = 1; row <= 40; ++row)
        map.Entry(row, 0, 0);
    // The area spans 81 block columns and 41 block rows, so it reaches every zero-length entry set
    // above.
    const AreaBounds area = AreaBounds::FromIntegers(0, 81 * 8 - 1, 0, 41 * 8 - 1);
    StaticsStore erased = map.Store();
    // Only block 0's two items are found. The zero-length entries add nothing, although their
    // offset points at those same records.
    EXPECT_EQ(EraseArea(erased, area), 2u);
    TempDir dir;
    StaticsStore exported = map.Store();
    EXPECT_EQ(ExportArea(exported, dir.File("zero.scp"), {area, {}, LineEnding::LF, false}).Written,
              2u);
    StaticsStore moved = map.Store();
    EXPECT_EQ(MoveArea(moved, {area, 1000, 1000, 0, false}).Moved, 2u);
    TempDir saveDir;
    moved.Save(saveDir.File("staidx0.mul"), saveDir.File("statics0.mul"));
    // Fourteen bytes are the two moved records alone, so the zero-length entries pulled no records
    // into the saved file.
    EXPECT_EQ(std::filesystem::file_size(saveDir.File("statics0.mul")), 14u);
}

// The headers' graphics, in file order.
std::vector<std::string> Headers(const std::string& text) {
    std::vector<std::string> headers;
    // The group captures the hex digits after the "0" that follows WORLDITEM, so graphic 4's
    // header "[WORLDITEM 04]" yields "4".
    std::regex header(R"(\[WORLDITEM 0([0-9a-f]+)\])");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), header);
         it != std::sregex_iterator(); ++it)
        headers.push_back((*it)[1]);
    return headers;
}

TEST(ExportArea, WritesBlockRowsFirstThenColumnsThenStoredOrder) {
    StaticsBuilder map;
    // The blocks are built out of scan order, so the export's order has to come from the map, not
    // from the order they were added.
    map.Block(FirstMap.BlockNumber(0, 8), {Item(0xa, 0, 0)});                  // column 0, row 1
    map.Block(FirstMap.BlockNumber(8, 0), {Item(0xb, 7, 7), Item(0xc, 0, 0)}); // column 1, row 0
    map.Block(FirstMap.BlockNumber(0, 0), {Item(0xd, 3, 3), Item(0xe, 9, 9)}); // column 0, row 0
    map.Block(FirstMap.BlockNumber(16, 8), {Item(0xf, 0, 0)});                 // column 2, row 1
    StaticsStore store = map.Store();
    TempDir dir;
    AreaExportOptions options{AreaBounds::FromIntegers(0, 100, 0, 100), {}, LineEnding::LF, false};
    AreaExportResult result = ExportArea(store, dir.File("order.scp"), options);
    EXPECT_EQ(result.Status, AreaExportStatus::Written);
    EXPECT_EQ(result.Written, 6u);
    // Row 0 comes first, with column 0 (d, e) and then column 1 (b, c). Row 1 follows, with column
    // 0 (a) and then column 2 (f). Inside a block the items keep their stored order.
    EXPECT_EQ(Headers(test::ReadText(dir.File("order.scp"))),
              (std::vector<std::string>{"d", "e", "b", "c", "a", "f"}));
    // (9,9) of item e is where its CellX and CellY put it, outside block 0.
    EXPECT_NE(test::ReadText(dir.File("order.scp")).find("P=9,9,0\n"), std::string::npos);
}

TEST(ExportArea, ErasesOnlyAfterACompleteFile) {
    TempDir dir;
    const AreaBounds area = AreaBounds::FromIntegers(0, 7, 0, 7);
    struct Case {
        const char* name;
        std::string path;
        AreaExportStatus status;
    } cases[] = {
        {"cannot open", dir.File("missing/x.scp"), AreaExportStatus::CannotOpen},
        {"empty path", "", AreaExportStatus::CannotOpen},
        {"not a regular file", "/dev/full", AreaExportStatus::CannotOpen},
        {"write fails", dir.File("full.scp"), AreaExportStatus::WriteFailed},
        {"written", dir.File("ok.scp"), AreaExportStatus::Written},
    };
    for (const Case& c : cases) {
        // Skip this case on systems that have no /dev/full.
        if (c.path == "/dev/full" && !std::filesystem::exists(c.path))
            continue;
        StaticsStore store = StaticsBuilder().Block(0, {Item(1, 0, 0), Item(2, 1, 1)}).Store();
        // The last option is true, so the export is asked to erase what it wrote. It may do so
        // only when the status is Written.
        AreaExportOptions options{area, {}, LineEnding::CRLF, true};
        const bool full = c.status == AreaExportStatus::WriteFailed;
        // The hook is called for each disk step. A nonzero return makes that step fail with that
        // error, so only the write step of the write-failure case gets ENOSPC. The old hook is
        // kept so it can be put back afterwards.
        const disk::StepHook previous =
            disk::SetStepHook([full](disk::Step step, const std::string&) {
                return full && step == disk::Step::Write ? ENOSPC : 0;
            });
        AreaExportResult result = ExportArea(store, c.path, options);
        // Put the old hook back before any assertion, so a failing check cannot leave the fault in
        // place for later cases.
        disk::SetStepHook(previous);
        EXPECT_EQ(result.Status, c.status) << c.name << ": " << result.Failure;
        const bool erased = c.status == AreaExportStatus::Written;
        EXPECT_EQ(Records(store, 0).size(), erased ? 0u : 2u) << c.name;
        EXPECT_EQ(result.Erased, erased ? 2u : 0u) << c.name;
    }
    EXPECT_EQ(Headers(test::ReadText(dir.File("ok.scp"))), (std::vector<std::string>{"1", "2"}));
    // A failed write leaves neither the target script nor its ".morvane-new" companion.
    EXPECT_FALSE(std::filesystem::exists(dir.File("full.scp"))) << "no partial script";
    EXPECT_FALSE(std::filesystem::exists(dir.File("full.scp.morvane-new")));
}

TEST(ExportArea, ReversedAreaEmptiesTheFileAndErasesNothing) {
    TempDir dir;
    test::WriteText(dir.File("old.scp"), "earlier export");
    StaticsStore store = StaticsBuilder().Block(0, {Item(1, 0, 0)}).Store();
    // X 5..4 is reversed, so no cell lies inside, even though erasing is asked for.
    AreaExportOptions options{AreaBounds::FromIntegers(5, 4, 0, 7), {}, LineEnding::CRLF, true};
    AreaExportResult result = ExportArea(store, dir.File("old.scp"), options);
    EXPECT_EQ(result.Status, AreaExportStatus::Written);
    // The earlier file is replaced with an empty one rather than left as it was.
    EXPECT_EQ(test::ReadText(dir.File("old.scp")), "");
    EXPECT_EQ(Records(store, 0).size(), 1u);
}

TEST(RemoveFilteredItems, MatchesItemIdTextExactly) {
    auto map = [] {
        return StaticsBuilder()
            .Block(0, {Item(1, 0, 0), Item(2, 1, 0), Item(1, 2, 0), Item(3, 3, 0)})
            .Block(FirstMap.BlockNumber(1000, 1000), {Item(1, 0, 0), Item(4, 1, 0)})
            .Store();
    };
    // 16385 is graphic 1; the others only look like item IDs.
    const std::vector<std::string> filter = {"16385", " 16386", "016387", "16388\r", "abc", ""};

    StaticsStore everywhere = map();
    // Three graphic-1 items match: two in block 0 and one in the block at (1000,1000).
    EXPECT_EQ(RemoveFilteredItems(everywhere, filter, std::nullopt), 3u);
    EXPECT_EQ(Records(everywhere, 0), (std::vector<StaticRecord>{Item(2, 1, 0), Item(3, 3, 0)}));
    EXPECT_EQ(Records(everywhere, FirstMap.BlockNumber(1000, 1000)),
              std::vector<StaticRecord>{Item(4, 1, 0)});

    StaticsStore inArea = map();
    // X 0..1 × Y 0 holds only the graphic-1 item at (0,0). The one at (2,0) and the far block's
    // item lie outside.
    EXPECT_EQ(RemoveFilteredItems(inArea, filter, AreaBounds::FromIntegers(0, 1, 0, 0)), 1u);
    EXPECT_EQ(Records(inArea, 0),
              (std::vector<StaticRecord>{Item(2, 1, 0), Item(1, 2, 0), Item(3, 3, 0)}));
    EXPECT_EQ(Records(inArea, FirstMap.BlockNumber(1000, 1000)).size(), 2u);

    StaticsStore emptyList = map();
    // An empty filter list removes nothing and leaves all four graphics in place.
    EXPECT_EQ(RemoveFilteredItems(emptyList, {}, std::nullopt), 0u);
    EXPECT_EQ(Graphics(emptyList), (std::set<uint16_t>{1, 2, 3, 4}));
}

TEST(AreaEdits, EachIsOneStepNamedForTheUserAndUndoneByteForByte) {
    TempDir dir;
    // These IDs are graphics 1, 4 and 6, at (0,0), (100,100) and (6143,4095) in BoundsMap.
    const std::vector<std::string> filter = {"16385", "16388", "16390"};
    struct Case {
        const char* Description;
        std::function<size_t(StaticsStore&)> Edit;
        size_t Count;
    } cases[] = {
        {"Clean Area 0\u2013200 \u00D7 0\u2013200 (5 items)",
         [](StaticsStore& s) { return EraseArea(s, AreaBounds::FromIntegers(0, 200, 0, 200)); }, 5},
        {"Clean Area 0\u20136143 \u00D7 -1\u20134095 (0 items)",
         [](StaticsStore& s) { return EraseArea(s, AreaBounds::FromIntegers(0, 6143, -1, 4095)); },
         0},
        {"Clean Area 0\u20136143 \u00D7 0\u20134095 (6 items)",
         [](StaticsStore& s) { return EraseArea(s, AreaBounds::FromIntegers(0, 6143, 0, 4095)); },
         6},
        {"Remove filtered items (3 items)",
         [&](StaticsStore& s) { return RemoveFilteredItems(s, filter, std::nullopt); }, 3},
        {"Remove filtered items in 0\u20137 \u00D7 0\u20137 (1 item)",
         [&](StaticsStore& s) {
             return RemoveFilteredItems(s, filter, AreaBounds::FromIntegers(0, 7, 0, 7));
         },
         1},
        {"Export Area 0\u2013100 \u00D7 0\u2013200 with Erase Section (4 items)",
         [&](StaticsStore& s) {
             AreaExportOptions options{
                 AreaBounds::FromIntegers(0, 100, 0, 200), {}, LineEnding::CRLF, true};
             return ExportArea(s, dir.File("erase.scp"), options).Erased;
         },
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Description);
        StaticsStore store = BoundsMap().Store();
        const Images before = Snapshot(store);
        // Each case's description is the name that Undo and Redo must return for its step.
        EXPECT_EQ(c.Edit(store), c.Count);
        // An edit that removed nothing leaves no undo step behind.
        if (c.Count == 0) {
            EXPECT_FALSE(store.CanUndo()) << "an edit that changed nothing is no step";
            continue;
        }
        const Images after = Snapshot(store);
        EXPECT_EQ(store.Undo(), c.Description);
        EXPECT_FALSE(store.CanUndo()) << "the whole edit is one step";
        // Undo must give back the index and data images byte for byte, not just the same records.
        EXPECT_EQ(Snapshot(store), before);
        EXPECT_EQ(store.Redo(), c.Description);
        EXPECT_EQ(Snapshot(store), after);
    }
}

TEST(AreaEdits, CleaningOneOfTwoBlocksThatShareARangeLeavesTheOther) {
    // Blocks 0 and 1 (cells 0–7 × 0–15) read one range; block 2 reads its
    // second half.
    StaticsBuilder map;
    const uint32_t shared = map.AppendRecords({Item(1, 0, 0), Item(2, 5, 5), Item(3, 1, 1)});
    // Blocks 0 and 1 both read all three records. Block 2 starts 7 bytes in, so it reads items 2
    // and 3 only.
    map.Entry(0, shared, 21).Entry(1, shared, 21).Entry(2, shared + 7, 14);
    StaticsStore store = map.Store();
    // Rows 0..3 of block 0 hold items 1 (0,0) and 3 (1,1). Item 2 at Y 5 stays.
    EXPECT_EQ(EraseArea(store, AreaBounds::FromIntegers(0, 7, 0, 3)), 2u);
    EXPECT_EQ(Records(store, 0), std::vector<StaticRecord>{Item(2, 5, 5)});
    EXPECT_EQ(Records(store, 1), (std::vector{Item(1, 0, 0), Item(2, 5, 5), Item(3, 1, 1)}));
    EXPECT_EQ(Records(store, 2), (std::vector{Item(2, 5, 5), Item(3, 1, 1)}));

    TempDir dir;
    // Saving and reloading has to keep blocks 1 and 2 as they read before block 0 was cleaned.
    store.Save(dir.File("i"), dir.File("d"));
    StaticsStore saved;
    saved.Load(dir.File("i"), dir.File("d"));
    EXPECT_EQ(Records(saved, 1), Records(store, 1));
    EXPECT_EQ(Records(saved, 2), Records(store, 2));
    // One undo returns the images to exactly what the builder made.
    store.Undo();
    EXPECT_EQ(Snapshot(store), Snapshot(map.Store()));
}

TEST(RemoveFilteredItems, MapWideReachesTheFirstAndTheLastBlock) {
    const uint32_t last = FirstMap.BlockCount() - 1;
    StaticsStore store = StaticsBuilder()
                             .Block(0, {Item(1, 0, 0)})
                             .Block(last, {Item(2, 0, 0), Item(1, 7, 7)})
                             .Store();
    // Graphic 1 stands in block 0 and at cell (7,7) of the last block. Both are removed, and
    // graphic 2 is kept.
    EXPECT_EQ(RemoveFilteredItems(store, {"16385"}, std::nullopt), 2u);
    EXPECT_TRUE(Records(store, 0).empty());
    EXPECT_EQ(Records(store, last), std::vector<StaticRecord>{Item(2, 0, 0)});
}

// A tall map (map 5, 1280 x 4096): graphic g stands at the corner in the comment.
StaticsBuilder TallMapCorners() {
    // A 1280 × 4096 map has 160 block columns of 512 rows, so its block numbers differ from the
    // first map's.
    StaticsBuilder map(MapGeometry{1280, 4096, 5});
    map.Block(map.Map.BlockNumber(0, 0), {Item(1, 0, 0)});      // (0,0)
    // X 1279 is block column 159, cell 7.
    map.Block(map.Map.BlockNumber(1279, 0), {Item(2, 7, 0)});   // (1279,0)
    map.Block(map.Map.BlockNumber(0, 4095), {Item(3, 0, 7)});   // (0,4095)
    map.Block(map.Map.BlockCount() - 1, {Item(4, 7, 7)});       // (1279,4095)
    map.Block(map.Map.BlockNumber(640, 2048), {Item(5, 0, 0)}); // (640,2048)
    return map;
}

TEST(AreaTools, ClipToTheEdgesOfANonSquareMap) {
    struct Case {
        const char* name;
        int32_t x1, x2, y1, y2;
        std::set<uint16_t> left;
    } cases[] = {
        {"the map by its edges", 0, 1279, 0, 4095, {}},
        {"bounds past the edges act as the edges", 0, 6143, 0, 10000, {}},
        {"negative upper bounds reach the far corner", 1279, -1, 4095, -1, {1, 2, 3, 5}},
        {"the last column", 1279, 1279, 0, 4095, {1, 3, 5}},
        {"the last row", 0, 1279, 4095, 4095, {1, 2, 5}},
        {"lower X bound past the edge", 1280, 6143, 0, 4095, {1, 2, 3, 4, 5}},
        {"lower Y bound past the edge", 0, 1279, 4096, 9999, {1, 2, 3, 4, 5}},
    };
    // The filter covers all five graphics, so removing filtered items within an area has to drop
    // exactly what erasing does.
    const std::vector<std::string> filter = {"16385", "16386", "16387", "16388", "16389"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AreaBounds area = AreaBounds::FromIntegers(c.x1, c.x2, c.y1, c.y2);
        // Each corner item has its own graphic, so the number inside the area is 5 minus the
        // graphics left.
        const size_t inside = 5 - c.left.size();

        StaticsStore erased = TallMapCorners().Store();
        EXPECT_EQ(EraseArea(erased, area), inside);
        EXPECT_EQ(Graphics(erased), c.left);

        StaticsStore filtered = TallMapCorners().Store();
        EXPECT_EQ(RemoveFilteredItems(filtered, filter, area), inside);
        EXPECT_EQ(Graphics(filtered), c.left);

        TempDir dir;
        StaticsStore exported = TallMapCorners().Store();
        AreaExportOptions options{area, {}, LineEnding::LF, false};
        // Without erasing, the export changes nothing, and its count of written items must match
        // the same area.
        EXPECT_EQ(ExportArea(exported, dir.File("a.scp"), options).Written, inside);
    }
    // Without an area the filter reaches every block, the far corner's too.
    StaticsStore everywhere = TallMapCorners().Store();
    // With no area, graphic 4 in the map's last block is still reached.
    EXPECT_EQ(RemoveFilteredItems(everywhere, {"16388"}, std::nullopt), 1u);
    EXPECT_EQ(Graphics(everywhere), (std::set<uint16_t>{1, 2, 3, 5}));
}

TEST(ExportArea, NamesMapsOtherThanTheFirstInEachPosition) {
    struct Case {
        MapGeometry map;
        const char* farCorner;
    } cases[] = {
        {{6144, 4096, 0}, "P=6143,4095,0\n"},
        {{6144, 4096, 1}, "P=6143,4095,0,1\n"},
        {{2304, 1600, 2}, "P=2303,1599,0,2\n"},
        {{1280, 4096, 5}, "P=1279,4095,0,5\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.farCorner);
        StaticsBuilder map(c.map);
        // Cell (7,7) of the last block is the far corner of whichever map is built.
        map.Block(map.Map.BlockCount() - 1, {Item(4, 7, 7)});
        StaticsStore store = map.Store();
        TempDir dir;
        // Upper bounds of −1 reach the whole map, whatever its size.
        AreaExportOptions options{
            AreaBounds::FromIntegers(0, -1, 0, -1), {}, LineEnding::LF, false};
        ASSERT_EQ(ExportArea(store, dir.File("a.scp"), options).Written, 1u);
        // As the cases show, the position line for map 0 ends after the height, and other maps
        // append their number.
        EXPECT_EQ(test::ReadText(dir.File("a.scp")),
                  std::string("[WORLDITEM 04]\nSERIAL=04000000\nATTR=08010\n") + c.farCorner +
                      "\n");
    }
}

} // namespace
} // namespace morvane
