// The demonstration art: a picture for every item the sample map places.

#include <gtest/gtest.h>

#include "cli/sample_map.h"
#include "mapdata/statics_format.h"
#include "preview/art_decoder.h"
#include "preview/sample_art.h"

namespace morvane {
namespace {

// Reads the entry's offset from the index and takes the first four bytes at that offset as the
// picture header. A header from 1 to 0xFFFF counts as run-length; anything else counts as a tile.
// The entry must lie inside the index and its offset inside the data.
bool IsRunLength(const SampleArt& art, uint32_t entry) {
    const uint8_t* index = art.Index.data() + size_t{entry} * IndexEntrySize;
    const uint32_t offset = ComposeU32(index[0], index[1], index[2], index[3]);
    const uint8_t* data = art.Data.data() + offset;
    const uint32_t header = ComposeU32(data[0], data[1], data[2], data[3]);
    return header >= 1 && header <= 0xFFFF;
}

TEST(SampleArt, EverySampleItemHasAPictureOfBothKinds) {
    const SampleArt art = MakeSampleArt(SampleGraphics);
    MemoryArtSource data(art.Data);
    MemoryArtSource index(art.Index);
    int runLength = 0;
    int tiles = 0;
    for (uint16_t graphic : SampleGraphics) {
        ArtCanvas canvas;
        ASSERT_TRUE(DecodeArt(data, index, static_cast<int32_t>(ItemIdOf(graphic)), canvas))
            << graphic;
        size_t painted = 0;
        // Any pixel other than 0xFFFFFF counts as painted, and each picture needs more than 200 of
        // them.
        for (uint32_t pixel : canvas.Pixels)
            painted += pixel != 0xFFFFFF;
        EXPECT_GT(painted, 200u) << "graphic " << graphic << " shows almost nothing";
        (IsRunLength(art, ItemIdOf(graphic)) ? runLength : tiles)++;
    }
    // Both kinds must appear: at least three run-length pictures and at least one tile.
    EXPECT_GE(runLength, 3);
    EXPECT_GE(tiles, 1);
    // The walls are run-length pictures.
    for (uint16_t wall : {0x0006, 0x0007, 0x0008})
        EXPECT_TRUE(IsRunLength(art, ItemIdOf(wall))) << wall;
    // Entries of other items, and entry 0, have no picture.
    ArtCanvas canvas;
    // Every listed entry, including the one just past the last sample graphic's, must fail to
    // decode.
    for (int32_t entry :
         {0, 0x4000, 0x4009, static_cast<int32_t>(ItemIdOf(SampleGraphics.back())) + 1})
        EXPECT_FALSE(DecodeArt(data, index, entry, canvas)) << entry;
}

} // namespace
} // namespace morvane
