/*
 * Tests ListBlock, which reads one block of a StaticsStore for a map position and returns the
 * block number, the records at absolute cells and the status lines the editor shows. Each test
 * builds the files with StaticsBuilder, turns them into a store and checks the listing for one or
 * more positions: a filled block, an empty or too short entry, and positions off the map.
 */
#include <gtest/gtest.h>

#include "mainwindow/block_listing.h"
#include "support/statics_fixture.h"

namespace morvane {
namespace {

using test::StaticsBuilder;
using Lines = std::vector<std::string>;

TEST(BlockListing, ListsABlocksRecordsAtTheirAbsoluteCells) {
    StaticsBuilder builder;
    // Records are given as graphic, X, Y, Z and color within the block; 95945 is block 187 * 512 +
    // 201.
    builder.Block(95945,
                  {{0x0E5E, 3, 7, -1, 33333}, {0x0000, 0, 0, -128, 0}, {0xFFFF, 7, 0, 127, 1}});
    StaticsStore store = builder.Store();
    // Any cell of the block lists the same block.
    for (auto [x, y] : {std::pair{1496, 1613}, std::pair{1503, 1608}}) {
        BlockListing listing = ListBlock(store, x, y);
        ASSERT_TRUE(listing.InsideMap);
        EXPECT_EQ(listing.Block, 95945u);
        EXPECT_EQ(listing.Log, (Lines{"Analysing.............", "BlockNumber : 95945",
                                      "Dataposition : 0", "Datasize : 21", "3 Items found"}));
        ASSERT_EQ(listing.Items.size(), 3u);
        const ListedItem& first = listing.Items[0];
        // 0x0E5E + 16384 = 20062, at 1496 + 3 and 1608 + 7.
        EXPECT_EQ(first.ItemId, 20062u);
        EXPECT_EQ(first.X, 1499u);
        EXPECT_EQ(first.Y, 1615u);
        EXPECT_EQ(first.Z, -1);
        EXPECT_EQ(first.Color, 33333);
        EXPECT_EQ(listing.Items[1].ItemId, 16384u);
        EXPECT_EQ(listing.Items[1].Z, -128);
        // 0xFFFF + 16384 = 81919: the ID is not cut to 16 bits.
        EXPECT_EQ(listing.Items[2].ItemId, 81919u);
    }
    EXPECT_EQ(ListBlock(store, 1504, 1613).Block, 96457u) << "the next block column";
}

TEST(BlockListing, EmptyAndRecordlessEntriesListNothing) {
    StaticsBuilder builder;
    builder.AppendData({1, 2, 3});
    builder.Entry(1, 0, 3); // not empty, but shorter than one record
    StaticsStore store = builder.Store();
    // Block 0 has no entry, so both its position and size log as 4294967295.
    EXPECT_EQ(ListBlock(store, 0, 0).Log,
              (Lines{"Analysing.............", "BlockNumber : 0", "Dataposition : 4294967295",
                     "Datasize : 4294967295", "There are no static items in this area"}));
    // 0, 8 is block 1, whose 3 bytes are fewer than one 7-byte record, so it lists no items.
    BlockListing recordless = ListBlock(store, 0, 8);
    EXPECT_TRUE(recordless.Items.empty());
    EXPECT_EQ(recordless.Log.back(), "There are no static items in this area");
    EXPECT_EQ(recordless.Log[3], "Datasize : 3");
}

TEST(BlockListing, PositionsOutsideTheMapReadNothing) {
    StaticsStore store = StaticsBuilder().Store();
    // The first X and Y past the edges, and two negative values.
    for (auto [x, y] :
         {std::pair{6144, 0}, std::pair{0, 4096}, std::pair{-1, 0}, std::pair{0, -8}}) {
        BlockListing listing = ListBlock(store, x, y);
        EXPECT_FALSE(listing.InsideMap);
        ASSERT_EQ(listing.Log.size(), 2u);
        EXPECT_EQ(listing.Log[0], "Analysing.............");
        EXPECT_NE(listing.Log[1].find("outside the map"), std::string::npos) << listing.Log[1];
        EXPECT_TRUE(listing.Items.empty());
    }
}

} // namespace
} // namespace morvane
