/*
 * Tests for the statics format helpers and ByteReader. They cover little-endian packing of 16- and
 * 32-bit values, the mapping from map cells to block numbers and back, when an index entry counts
 * as empty, the 7-byte record layout and the item-id offset. ByteReader must fail any read past
 * the end without moving.
 */
#include <gtest/gtest.h>

#include "mapdata/byte_reader.h"
#include "mapdata/statics_format.h"
#include "support/statics_fixture.h"

namespace morvane {
namespace {

// ComposeU16 and ComposeU32 take the lowest byte first. StoreU32 and StoreU16 write the lowest
// byte at index 0.
TEST(StaticsFormat, ComposesAndSplitsLittleEndian) {
    EXPECT_EQ(ComposeU16(0x02, 0x01), 0x0102);
    EXPECT_EQ(ComposeU16(0xFF, 0xFF), 0xFFFF);
    EXPECT_EQ(ComposeU32(0x78, 0x56, 0x34, 0x12), 0x12345678u);
    EXPECT_EQ(ComposeU32(0xFF, 0xFF, 0xFF, 0xFF), 0xFFFFFFFFu);

    uint8_t bytes[4] = {};
    StoreU32(bytes, 0xA1B2C3D4);
    EXPECT_EQ(bytes[0], 0xD4);
    EXPECT_EQ(bytes[3], 0xA1);
    StoreU16(bytes, 0x0102);
    EXPECT_EQ(bytes[0], 0x02);
    EXPECT_EQ(bytes[1], 0x01);
}

// A block covers 8 by 8 cells, and numbering runs down each 512-block column first as (x/8)*512 +
// y/8. So (1496,1613) gives 187*512 + 201 = 95945 and (8,0) gives 512. The last cell (6143,4095)
// gives 393215, the last of 393216 blocks.
TEST(StaticsFormat, BlockNumbersRunColumnByColumn) {
    struct Case {
        uint32_t x, y, block;
    } cases[] = {
        {0, 0, 0},           {7, 7, 0},           {8, 0, 512},         {0, 8, 1},
        {1496, 1613, 95945}, {1503, 1613, 95945}, {1504, 1613, 96457}, {6143, 4095, 393215},
    };
    for (const Case& c : cases)
        EXPECT_EQ(test::FirstMap.BlockNumber(c.x, c.y), c.block) << c.x << "," << c.y;
    // These invert the numbering: 95945 / 512 = 187 and 95945 % 512 = 201.
    EXPECT_EQ(test::FirstMap.BlockColumnOf(95945), 187u);
    EXPECT_EQ(test::FirstMap.BlockRowOf(95945), 201u);
    EXPECT_TRUE(test::FirstMap.IsInside(6143, 4095));
    EXPECT_FALSE(test::FirstMap.IsInside(6144, 0));
    EXPECT_FALSE(test::FirstMap.IsInside(0, 4096));
    // -1 cast to uint32_t becomes the largest value and lies outside the map.
    EXPECT_FALSE(test::FirstMap.IsInside(static_cast<uint32_t>(-1), 0));
}

// An entry is empty when its offset is 0xFFFFFFFF or its length is 0 or 0xFFFFFFFF. An offset of 0
// or 0xFFFFFFFE with a real length is not empty.
TEST(StaticsFormat, EmptyEntryIsTheThreeWayTestAndNothingElse) {
    struct Case {
        uint32_t offset, length;
        bool empty;
    } cases[] = {
        {0xFFFFFFFF, 14, true}, {100, 0, true},         {0, 0xFFFFFFFF, true},
        {0, 7, false},          {0xFFFFFFFE, 7, false}, {0xFFFFFFFF, 0xFFFFFFFF, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ((IndexEntry{c.offset, c.length, 0}.IsEmpty()), c.empty)
            << c.offset << " " << c.length;
}

// The record is graphic (low byte first), cell x, cell y, a signed z byte (0xFB is -5) and color
// (low byte first). RecordBytes must rebuild the same seven bytes.
TEST(StaticsFormat, RecordFieldsRoundTripThroughBytes) {
    const std::vector<uint8_t> bytes = {0x5E, 0x0E, 3, 7, 0xFB, 0x02, 0x01};
    StaticRecord record =
        ReadRecord(std::span<const uint8_t, RecordSize>(bytes.data(), RecordSize));
    EXPECT_EQ(record.Graphic, 0x0E5E);
    EXPECT_EQ(record.CellX, 3);
    EXPECT_EQ(record.CellY, 7);
    EXPECT_EQ(record.Z, -5);
    EXPECT_EQ(record.Color, 0x0102);
    EXPECT_EQ(test::RecordBytes(record), bytes);
}

// GraphicOfItemId subtracts 16384, so 16384 gives 0 and 65535 gives 0xBFFF.
TEST(StaticsFormat, ItemIdsAreGraphicPlus16384) {
    EXPECT_EQ(ItemIdOf(1), 16385u);
    EXPECT_EQ(ItemIdOf(0x0E5E), 20062u);
    EXPECT_EQ(ItemIdOf(0xFFFF), 81919u);
    EXPECT_EQ(GraphicOfItemId(16385), 1);
    EXPECT_EQ(GraphicOfItemId(16384), 0);
    EXPECT_EQ(GraphicOfItemId(65535), 0xBFFF);
    EXPECT_EQ(GraphicOfItemId(81919), 0xFFFF);
}

// From 5 bytes, U32 takes 4. U16 then fails with only one byte left and leaves the position at 4.
// After Seek(1) only 4 bytes remain, so Bytes(5) fails and Bytes(4) succeeds.
TEST(ByteReader, NeverReadsPastTheEnd) {
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5};
    ByteReader reader(bytes);
    EXPECT_EQ(reader.U32(), 0x04030201u);
    EXPECT_FALSE(reader.U16().has_value());
    EXPECT_EQ(reader.Position(), 4u) << "a failed read does not move";
    EXPECT_EQ(reader.U8(), 5);
    EXPECT_FALSE(reader.U8().has_value());
    EXPECT_FALSE(reader.Seek(6));
    EXPECT_TRUE(reader.Seek(1));
    EXPECT_FALSE(reader.Bytes(5).has_value());
    EXPECT_EQ(reader.Bytes(4)->size(), 4u);
}

} // namespace
} // namespace morvane
