// Moving and copying an area's items: where they land and in which order,
// refused moves that change nothing, and a move onto its own area.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "areatools/area_move.h"
#include "support/statics_fixture.h"

namespace morvane {
namespace {

using test::AllRecords;
using test::FirstMap;
using test::Item;
using test::Records;
using test::StaticsBuilder;

// Every item of the map as "graphic@x,y,z", block by block.
std::vector<std::string> Placed(const StaticsStore& store) {
    std::vector<std::string> placed;
    const MapGeometry& map = store.Geometry();
    for (uint32_t block = 0; block < map.BlockCount(); ++block)
        for (const StaticRecord& r : Records(store, block))
            placed.push_back(std::to_string(r.Graphic) + "@" +
                             std::to_string(map.BlockColumnOf(block) * 8 + r.CellX) + "," +
                             std::to_string(map.BlockRowOf(block) * 8 + r.CellY) + "," +
                             std::to_string(r.Z));
    std::ranges::sort(placed);
    return placed;
}

// Area X 8..23, Y 16..23: blocks (1,2) and (2,2); item 9 stands outside it.
StaticsBuilder AreaMap() {
    return StaticsBuilder()
        .Block(FirstMap.BlockNumber(8, 16), {Item(1, 0, 0, 5), Item(9, 0, 7, 0), Item(2, 7, 6, -3)})
        .Block(FirstMap.BlockNumber(16, 16), {Item(3, 1, 1, 0, 0x481), Item(4, 7, 0, 127)})
        .Block(FirstMap.BlockNumber(100, 100), {Item(8, 4, 4)});
}

const AreaBounds Area = AreaBounds::FromIntegers(8, 23, 16, 22);

TEST(MoveArea, ItemsLandAtTheirOffsetFromTheNewCorner) {
    StaticsStore store = AreaMap().Store();
    const AreaMoveResult result = MoveArea(store, {Area, 96, 96, -1, false});
    ASSERT_FALSE(result.Refused) << result.Reason;
    EXPECT_EQ(result.Moved, 4u);
    EXPECT_EQ(result.Erased, 4u);
    EXPECT_EQ(Placed(store), (std::vector<std::string>{"1@96,96,4", "2@103,102,-4", "3@105,97,-1",
                                                       "4@111,96,126", "8@100,100,0", "9@8,23,0"}));
    // Appended after the block's own record, in the area scan's order; the
    // item outside the area keeps its place.
    EXPECT_EQ(Records(store, FirstMap.BlockNumber(96, 96)),
              (std::vector<StaticRecord>{Item(8, 4, 4), Item(1, 0, 0, 4), Item(2, 7, 6, -4)}));
    EXPECT_EQ(Records(store, FirstMap.BlockNumber(104, 96)),
              (std::vector<StaticRecord>{Item(3, 1, 1, -1, 0x481), Item(4, 7, 0, 126)}));
    EXPECT_EQ(Records(store, FirstMap.BlockNumber(8, 16)),
              (std::vector<StaticRecord>{Item(9, 0, 7)}));
    EXPECT_EQ(Records(store, FirstMap.BlockNumber(16, 16)), std::vector<StaticRecord>{});
}

// Blocks are read in the order their records lie in the data file; items
// from several blocks still reach a block in the area scan's order.
TEST(MoveArea, ScanOrderHoldsWhateverOrderTheDataFileHasTheBlocksIn) {
    for (bool copy : {false, true}) {
        // The right-hand block's records come first in the data file.
        StaticsStore store =
            StaticsBuilder()
                .Block(FirstMap.BlockNumber(16, 16), {Item(2, 0, 0), Item(3, 1, 0)})
                .Block(FirstMap.BlockNumber(8, 16), {Item(1, 7, 0)})
                .Store();
        const AreaBounds area = AreaBounds::FromIntegers(8, 23, 16, 23);
        const AreaMoveResult result = MoveArea(store, {area, 12, 16, 0, copy});
        ASSERT_FALSE(result.Refused) << result.Reason;
        // 15 → 19 and 16, 17 → 20, 21: all in the right-hand block.
        std::vector<StaticRecord> expected{Item(1, 3, 0), Item(2, 4, 0), Item(3, 5, 0)};
        if (copy)
            expected.insert(expected.begin(), {Item(2, 0, 0), Item(3, 1, 0)});
        EXPECT_EQ(Records(store, FirstMap.BlockNumber(16, 16)), expected) << copy;
    }
}

TEST(MoveArea, CopyLeavesTheAreaAsItWas) {
    StaticsStore store = AreaMap().Store();
    const auto before = Records(store, FirstMap.BlockNumber(8, 16));
    const AreaMoveResult result = MoveArea(store, {Area, 6128, 4088, 0, true});
    ASSERT_FALSE(result.Refused) << result.Reason;
    EXPECT_EQ(result.Moved, 4u);
    EXPECT_EQ(result.Erased, 0u);
    EXPECT_EQ(Records(store, FirstMap.BlockNumber(8, 16)), before);
    // The area's last column lands on the map's last column.
    EXPECT_EQ(Records(store, FirstMap.BlockCount() - 1),
              (std::vector<StaticRecord>{Item(3, 1, 1, 0, 0x481), Item(4, 7, 0, 127)}));
}

TEST(MoveArea, RefusedMovesChangeNothingAndSayHowFarTheMoveCouldGo) {
    const StaticsBuilder map = AreaMap();
    struct Case {
        const char* name;
        AreaMove move;
        std::vector<std::string> reasonParts;
    } cases[] = {
        {"past the right edge",
         {Area, 6130, 0, 0, false},
         {"of the area's 4 items, 1 would land outside the map (X 0 to 6143, Y 0 to 4095)",
          "LEFT from 0 to 6128", "TOP from 0 to 4089", "height change from -125 to 0",
          "nothing was changed"}},
        {"below 0", {Area, -1, -5, 0, true}, {"3 would land outside the map"}},
        {"too high", {Area, 8, 16, 1, false}, {"1 would land outside the heights -128 to 127"}},
        {"too low and outside",
         {Area, 6140, 16, -126, false},
         {"would land outside the map", " and 1 would land outside the heights"}},
    };
    for (const Case& c : cases) {
        StaticsStore store = map.Store();
        const AreaMoveResult result = MoveArea(store, c.move);
        EXPECT_TRUE(result.Refused) << c.name;
        EXPECT_EQ(result.Moved, 0u) << c.name;
        for (const std::string& part : c.reasonParts)
            EXPECT_NE(result.Reason.find(part), std::string::npos)
                << c.name << ": " << result.Reason;
        EXPECT_TRUE(std::ranges::equal(store.IndexImage(), map.Index)) << c.name;
        EXPECT_TRUE(std::ranges::equal(store.DataImage(), map.Data)) << c.name;
        EXPECT_FALSE(store.CanUndo()) << c.name << ": nothing to undo";
        EXPECT_FALSE(store.IsModified()) << c.name;
    }
}

TEST(MoveArea, FollowsTheLoadedMapsSize) {
    const MapGeometry ilshenar{2304, 1600, 2};
    const StaticsBuilder map =
        StaticsBuilder(ilshenar).Block(ilshenar.BlockNumber(8, 16), {Item(1, 0, 0), Item(2, 7, 7)});
    StaticsStore store = map.Store();
    const AreaBounds block = AreaBounds::FromIntegers(8, 15, 16, 23);
    const AreaMoveResult refused = MoveArea(store, {block, 2300, 0, 0, false});
    EXPECT_TRUE(refused.Refused);
    EXPECT_NE(refused.Reason.find("1 would land outside the map (X 0 to 2303, Y 0 to 1599)"),
              std::string::npos)
        << refused.Reason;
    EXPECT_NE(refused.Reason.find("LEFT from 0 to 2296, TOP from 0 to 1592"), std::string::npos)
        << refused.Reason;
    EXPECT_TRUE(std::ranges::equal(store.DataImage(), map.Data));

    const AreaMoveResult moved = MoveArea(store, {block, 2296, 1592, 0, false});
    ASSERT_FALSE(moved.Refused) << moved.Reason;
    EXPECT_EQ(Records(store, ilshenar.BlockCount() - 1),
              (std::vector<StaticRecord>{Item(1, 0, 0), Item(2, 7, 7)}));
}

TEST(MoveArea, OntoItsOwnArea) {
    for (bool copy : {false, true}) {
        StaticsStore store = AreaMap().Store();
        // Half a block to the right and one cell down: most targets lie in the area.
        const AreaMoveResult result = MoveArea(store, {Area, 12, 17, 0, copy});
        ASSERT_FALSE(result.Refused) << result.Reason;
        std::vector<std::string> expected = {"1@12,17,5",   "2@19,23,-3",  "3@21,18,0",
                                             "4@27,17,127", "8@100,100,0", "9@8,23,0"};
        if (copy)
            expected.insert(expected.end(), {"1@8,16,5", "2@15,22,-3", "3@17,17,0", "4@23,16,127"});
        std::ranges::sort(expected);
        EXPECT_EQ(Placed(store), expected) << (copy ? "copy" : "move");
    }
}

// The move as plainly written: the area's blocks block row by block row, each
// block's items in stored order, erased (unless copying), then appended.
std::vector<std::vector<StaticRecord>> MovedModel(const StaticsStore& store, const AreaMove& move) {
    const MapGeometry& map = store.Geometry();
    std::vector<std::vector<StaticRecord>> blocks = AllRecords(store);
    std::vector<PlacedRecord> moved;
    for (uint32_t row = 0; row < map.BlockRows(); ++row)
        for (uint32_t column = 0; column < map.BlockColumns(); ++column) {
            std::vector<StaticRecord>& records = blocks[map.BlockNumber(column * 8, row * 8)];
            std::erase_if(records, [&](const StaticRecord& r) {
                const uint32_t x = column * 8 + r.CellX;
                const uint32_t y = row * 8 + r.CellY;
                if (!move.Area.Contains(x, y))
                    return false;
                const uint32_t newX = x - move.Area.X1 + move.Left;
                const uint32_t newY = y - move.Area.Y1 + move.Top;
                moved.push_back({map.BlockNumber(newX, newY),
                                 Item(r.Graphic, newX % 8, newY % 8,
                                      static_cast<int8_t>(r.Z + move.Dz), r.Color)});
                return !move.Copy;
            });
        }
    for (const PlacedRecord& placed : moved)
        blocks[placed.Block].push_back(placed.Record);
    return blocks;
}

// A map tall enough that the area is read in several bands on several
// threads, moved by a shift that is no whole number of blocks: most new
// blocks take items from four old ones, from two bands.
TEST(MoveArea, MatchesThePlainMoveOnALargeArea) {
    const MapGeometry map{512, 1024, 0};
    std::mt19937 random(512);
    StaticsBuilder builder(map);
    for (uint32_t block = 0; block < map.BlockCount(); ++block) {
        std::vector<StaticRecord> records(random() % 4);
        for (StaticRecord& record : records)
            record = Item(static_cast<uint16_t>(random() % 100), random() % 8, random() % 8,
                          static_cast<int8_t>(random() % 200 - 100));
        if (!records.empty())
            builder.Block(block, records);
    }
    for (bool copy : {false, true}) {
        // Area edges inside blocks, so that some blocks are only partly erased.
        const AreaMove move{AreaBounds::FromIntegers(13, 301, 5, 770), 150, 211, 3, copy};
        StaticsStore store = builder.Store();
        const auto expected = MovedModel(store, move);
        const AreaMoveResult result = MoveArea(store, move);
        ASSERT_FALSE(result.Refused) << result.Reason;
        EXPECT_EQ(AllRecords(store), expected) << (copy ? "copy" : "move");
        ASSERT_TRUE(store.CanUndo());
        store.Undo();
        EXPECT_EQ(AllRecords(store), AllRecords(builder.Store())) << (copy ? "copy" : "move");
    }
}

TEST(MoveArea, EmptyAreaChangesNothing) {
    const StaticsBuilder map = AreaMap();
    StaticsStore store = map.Store();
    const AreaMoveResult result =
        MoveArea(store, {AreaBounds::FromIntegers(200, 100, 0, 10), 0, 0, 0, false});
    EXPECT_FALSE(result.Refused);
    EXPECT_EQ(result.Moved, 0u);
    EXPECT_TRUE(std::ranges::equal(store.IndexImage(), map.Index));
}

} // namespace
} // namespace morvane
