// The map overview: item colours from the radar colour file and from art,
// cells drawn from their highest item, areas, block colours, the worker job.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "../preview/art_fixture.h"
#include "overview/block_colors_job.h"
#include "overview_fixture.h"

namespace morvane::test {
namespace {

constexpr uint16_t Red = Rgb15(31, 0, 0);
constexpr uint16_t Green = Rgb15(0, 31, 0);
constexpr uint16_t Blue = Rgb15(0, 0, 31);
constexpr uint16_t Grey = Rgb15(16, 16, 16);
constexpr uint16_t Dim = Rgb15(1, 2, 3);
// Graphics 1 to 5 have colours (5 with bit 15 set, which plays no part);
// graphic 9 lies past the end of the file.
const std::vector<uint8_t> Radar =
    RadarFile({{1, Red}, {2, Green}, {3, Blue}, {4, Grey}, {5, 0x8000 | Dim}}, 5);

StaticRecord Item(uint16_t graphic, uint8_t x, uint8_t y, int8_t z) {
    return StaticRecord{graphic, x, y, z, 0};
}

// A 16 x 24 map: two block columns, three block rows.
StaticsBuilder HandWorkedMap() {
    StaticsBuilder map(MapGeometry{16, 24});
    At(map, 0, 0,
       {
           Item(1, 0, 0, 5),
           Item(2, 0, 0, 5), // a tie: the later record shows
           Item(2, 1, 0, 5),
           Item(1, 1, 0, 5), // the same, the other way round
           Item(3, 2, 0, 5),
           Item(1, 2, 0, -5), // -5 is below 5 (byte 0xFB)
           Item(3, 3, 0, -128),
           Item(4, 3, 0, -1), // the lowest and the highest negative
           Item(9, 4, 0, 100),
           Item(1, 4, 0, 0), // no colour: passed over
           Item(9, 5, 0, 0), // nothing shows: black
           Item(5, 6, 0, 0), // bit 15 dropped
           Item(3, 8, 0, 127),
           Item(3, 0, 8, 127), // no cell of this block
           Item(4, 7, 7, 127),
           Item(3, 7, 7, -128),
       });
    At(map, 8, 16, {Item(1, 0, 0, 0), Item(3, 7, 7, 0)}); // the last block: first and last cell
    At(map, 8, 0, {Item(2, 0, 3, 0)});
    return map;
}

struct ExpectedCell {
    uint32_t X, Y;
    uint16_t Color;
    const char* Why;
};
const ExpectedCell HandWorkedCells[] = {
    {0, 0, Green, "tie of Z: the later record"},
    {1, 0, Red, "tie of Z: the later record"},
    {2, 0, Blue, "5 over -5"},
    {3, 0, Grey, "-1 over -128"},
    {4, 0, Red, "an item without colour is passed over"},
    {5, 0, 0, "only an item without colour"},
    {6, 0, Dim, "bit 15 plays no part"},
    {7, 7, Grey, "127 over -128, block corner"},
    {8, 3, Green, "second block column, first row"},
    {8, 16, Red, "first cell of the last block"},
    {15, 23, Blue, "last cell of the map"},
};

std::string Describe(const std::vector<uint16_t>& pixels, uint32_t width) {
    std::ostringstream text;
    for (size_t i = 0; i < pixels.size(); ++i)
        if (pixels[i] != 0)
            text << "(" << i % width << "," << i / width << ")=" << pixels[i] << " ";
    return text.str();
}

TEST(OverviewRender, EachCellShowsItsHighestColouredItem) {
    const StaticsBuilder map = HandWorkedMap();
    ItemColors colors = ItemColors::FromRadarColors(Radar);
    const std::vector<uint16_t> pixels = RenderArea(ViewOfImages(map), colors, WholeMap(map.Map));
    ASSERT_EQ(pixels.size(), 16u * 24u);

    std::vector<uint16_t> expected(16 * 24, 0);
    for (const ExpectedCell& cell : HandWorkedCells)
        expected[cell.Y * 16 + cell.X] = cell.Color;
    for (const ExpectedCell& cell : HandWorkedCells)
        EXPECT_EQ(pixels[cell.Y * 16 + cell.X], cell.Color)
            << cell.X << "," << cell.Y << ": " << cell.Why;
    // Every other cell is black: nothing strays onto a neighbour.
    EXPECT_EQ(pixels, expected) << "drawn: " << Describe(pixels, 16);
}

TEST(OverviewRender, AnAreaIsTheSameCellsAsTheWholeMap) {
    const StaticsBuilder map = HandWorkedMap();
    ItemColors colors = ItemColors::FromRadarColors(Radar);
    const std::vector<uint16_t> whole = RenderArea(ViewOfImages(map), colors, WholeMap(map.Map));
    const CellArea areas[] = {
        {0, 0, 0, 0},    {15, 23, 15, 23}, {7, 7, 8, 8},    {3, 5, 12, 17},
        {0, 23, 15, 23}, {15, 0, 15, 23},  {8, 16, 15, 23}, {0, 0, 15, 23},
    };
    for (const CellArea& area : areas) {
        const std::vector<uint16_t> pixels = RenderArea(ViewOfImages(map), colors, area);
        ASSERT_EQ(pixels.size(), area.CellCount());
        for (uint32_t y = area.Top; y <= area.Bottom; ++y)
            for (uint32_t x = area.Left; x <= area.Right; ++x)
                ASSERT_EQ(pixels[(y - area.Top) * area.Width() + (x - area.Left)],
                          whole[y * 16 + x])
                    << "cell " << x << "," << y << " of area " << area.Left << "-" << area.Right
                    << " x " << area.Top << "-" << area.Bottom;
    }
}

// A wide map is drawn by several threads, each taking a run of block columns:
// every column, the last one included, must come out as when drawn alone.
TEST(OverviewRender, AWideMapDrawnInPartsMatchesEachColumnDrawnAlone) {
    constexpr uint32_t Columns = 300;
    StaticsBuilder map(MapGeometry{Columns * 8, 16});
    for (uint32_t column = 0; column < Columns; ++column)
        At(map, column * 8, (column % 2) * 8,
           {Item(static_cast<uint16_t>(1 + column % 4), static_cast<uint8_t>(column % 8),
                 static_cast<uint8_t>(column / 8 % 8), 0)});
    ItemColors colors = ItemColors::FromRadarColors(Radar);
    const CellArea whole = WholeMap(map.Map);
    const std::vector<uint16_t> pixels = RenderArea(ViewOfImages(map), colors, whole);
    for (uint32_t column = 0; column < Columns; ++column) {
        const CellArea strip{column * 8, 0, column * 8 + 7, 15};
        const std::vector<uint16_t> alone = RenderArea(ViewOfImages(map), colors, strip);
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = strip.Left; x <= strip.Right; ++x)
                ASSERT_EQ(pixels[y * whole.Width() + x], alone[y * 8 + (x - strip.Left)])
                    << "cell " << x << "," << y;
    }
    const uint32_t last = Columns - 1;
    EXPECT_EQ(pixels[(8 + last / 8 % 8) * whole.Width() + last * 8 + last % 8], Grey);
}

TEST(OverviewRender, RefusesAnAreaOutsideTheMap) {
    const StaticsBuilder map = HandWorkedMap();
    ItemColors colors = ItemColors::FromRadarColors(Radar);
    const CellArea outside[] = {{0, 0, 16, 23}, {0, 0, 15, 24}, {5, 0, 4, 23}, {0, 9, 15, 8}};
    for (const CellArea& area : outside) {
        EXPECT_FALSE(IsInsideMap(area, map.Map));
        std::vector<uint16_t> pixels(16 * 25);
        EXPECT_THROW(RenderArea(ViewOfImages(map), colors, area, pixels), std::invalid_argument);
    }
    std::vector<uint16_t> tooSmall(16 * 24 - 1);
    EXPECT_THROW(RenderArea(ViewOfImages(map), colors, WholeMap(map.Map), tooSmall),
                 std::invalid_argument);
}

// The drawing fetches the records of the blocks ahead down each column: an
// entry of Offset 0 and Length 0 there holds nothing and is passed over.
TEST(OverviewRender, EntriesOfOffsetAndLengthZeroAheadArePassedOver) {
    StaticsBuilder map(MapGeometry{16, 24 * 8});
    At(map, 0, 0, {Item(1, 1, 1, 0)});
    for (uint32_t block = 1; block < map.Map.BlockCount(); ++block)
        map.Entry(block, 0, 0);
    ItemColors colors = ItemColors::FromRadarColors(Radar);
    const std::vector<uint16_t> pixels = RenderArea(ViewOfImages(map), colors, WholeMap(map.Map));
    EXPECT_EQ(pixels[1 * 16 + 1], Red);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0), static_cast<long>(pixels.size() - 1));
    const std::atomic<bool> stop = false;
    const std::optional<std::vector<uint16_t>> blocks =
        RenderBlockColors(ViewOfImages(map), colors, stop);
    ASSERT_TRUE(blocks.has_value());
    EXPECT_EQ((*blocks)[0], Red);
}

TEST(OverviewRender, BrokenEntriesDrawOnlyTheirWholeRecordsInside) {
    StaticsBuilder map(MapGeometry{16, 24});
    At(map, 0, 0, {Item(1, 1, 1, 0), Item(3, 2, 2, 0)});
    // Block 1 points at the last record and one byte past the end; block 2
    // at a Length of 10: one whole record and three stray bytes.
    map.Entry(1, 7, 8);
    map.Entry(2, 0, 10);
    ItemColors colors = ItemColors::FromRadarColors(Radar);
    const std::vector<uint16_t> pixels = RenderArea(ViewOfImages(map), colors, WholeMap(map.Map));
    EXPECT_EQ(pixels[1 * 16 + 1], Red);
    EXPECT_EQ(pixels[2 * 16 + 2], Blue);
    EXPECT_EQ(pixels[(8 + 2) * 16 + 2], Blue) << "block 1: its one whole record";
    EXPECT_EQ(pixels[(16 + 1) * 16 + 1], Red) << "block 2: its one whole record";
    EXPECT_EQ(pixels[(16 + 2) * 16 + 2], 0);
}

TEST(RadarColors, ItemEntriesFollowTheTerrain) {
    struct Case {
        size_t FileBytes;
        uint16_t Graphic;
        uint16_t Expected;
    };
    // The file: terrain, then graphic 0 = Red, 1 = Blue with bit 15, 2 = black.
    std::vector<uint8_t> file = RadarFile({{0, Red}, {1, 0x8000 | Blue}, {2, 0}}, 2);
    const Case cases[] = {
        {file.size(), 0, Red},
        {file.size(), 1, Blue},
        {file.size(), 2, 0},               // black is a colour
        {file.size(), 3, NoItemColor},     // past the end
        {file.size() - 1, 2, NoItemColor}, // half an entry
        {file.size() - 1, 1, Blue},
        {0x4000 * 2, 0, NoItemColor}, // terrain only
        {0, 0, NoItemColor},
    };
    for (const Case& c : cases) {
        ItemColors colors =
            ItemColors::FromRadarColors(std::span<const uint8_t>(file.data(), c.FileBytes));
        EXPECT_EQ(colors.ColorOf(c.Graphic), c.Expected)
            << "graphic " << c.Graphic << " in a file of " << c.FileBytes << " bytes";
    }
    // The last graphic of all.
    std::vector<uint8_t> full = RadarFile({{0xFFFF, Green}}, 0xFFFF);
    EXPECT_EQ(ItemColors::FromRadarColors(full).ColorOf(0xFFFF), Green);
}

// Art bytes in memory that count how often they are read.
class CountingArt : public ArtSource {
public:
    explicit CountingArt(std::vector<uint8_t> bytes, int* reads)
        : bytes_(std::move(bytes)), memory_(bytes_), reads_(reads) {}
    uint64_t Size() const override { return memory_.Size(); }
    bool ReadAt(uint64_t position, std::span<uint8_t> bytes) override {
        ++*reads_;
        return memory_.ReadAt(position, bytes);
    }

private:
    std::vector<uint8_t> bytes_;
    MemoryArtSource memory_;
    int* reads_;
};

struct ArtColors {
    int Reads = 0;
    ItemColors Colors;
};
std::unique_ptr<ArtColors> FromArt(const ArtImages& images) {
    auto art = std::make_unique<ArtColors>(ArtColors{0, ItemColors::FromRadarColors({})});
    art->Colors = ItemColors::FromArt(std::make_unique<CountingArt>(images.Data, &art->Reads),
                                      std::make_unique<CountingArt>(images.Index, &art->Reads));
    return art;
}

ArtImages FallbackArt() {
    ArtImages images;
    // Graphic 1: a skipped (white) pixel, then red, red, blue.
    images.Picture(0x4001, RunLengthPicture(4, {{{1, {0x7C00, 0x7C00, 0x001F}}}}));
    // Graphic 2: a tile all green.
    images.Picture(0x4002, DiamondTile([](int, int) { return uint16_t{0x03E0}; }));
    // Graphic 3: no picture.
    images.Entry(0x4003, 0xFFFFFFFF);
    // Graphic 5: painted white and painted black, which both count.
    images.Picture(0x4005, RunLengthPicture(2, {{{0, {0x7FFF}}}, {{1, {0x0000}}}}));
    return images;
}

TEST(ArtMeanColors, TheMeanOfThePaintedPixels) {
    const ArtImages images = FallbackArt();
    const struct {
        uint16_t Graphic;
        uint16_t Expected;
        const char* Why;
    } cases[] = {
        {1, Rgb15(21, 0, 10), "(255+255+0)/3 = 170 -> 21, (0+0+255)/3 = 85 -> 10"},
        {2, Rgb15(0, 31, 0), "every pixel of the tile green"},
        {3, NoItemColor, "an entry without a picture"},
        {4, NoItemColor, "an entry between pictures, without one"},
        {5, Rgb15(16, 16, 16), "white and black: 128 -> 16"},
        {6, NoItemColor, "an entry past the end of the index"},
    };
    auto art = FromArt(images);
    for (const auto& c : cases)
        EXPECT_EQ(art->Colors.ColorOf(c.Graphic), c.Expected) << c.Graphic << ": " << c.Why;
}

TEST(ArtMeanColors, EachGraphicIsDecodedOnce) {
    auto art = FromArt(FallbackArt());
    StaticsBuilder map(MapGeometry{16, 16});
    At(map, 0, 0, {Item(1, 0, 0, 0), Item(1, 1, 0, 0), Item(3, 2, 0, 0), Item(2, 2, 0, -1)});
    At(map, 8, 8, {Item(1, 7, 7, 0), Item(3, 6, 6, 0)});

    const std::vector<uint16_t> pixels =
        RenderArea(ViewOfImages(map), art->Colors, WholeMap(map.Map));
    EXPECT_EQ(pixels[0], Rgb15(21, 0, 10));
    EXPECT_EQ(pixels[1], Rgb15(21, 0, 10));
    EXPECT_EQ(pixels[2], Rgb15(0, 31, 0)) << "graphic 3 has no picture: the green below shows";
    EXPECT_EQ(pixels[15 * 16 + 15], Rgb15(21, 0, 10));
    EXPECT_EQ(pixels[14 * 16 + 14], 0);

    const int reads = art->Reads;
    EXPECT_GT(reads, 0);
    RenderArea(ViewOfImages(map), art->Colors, WholeMap(map.Map));
    EXPECT_EQ(art->Reads, reads) << "colours are kept, not decoded again";
}

TEST(BlockColors, TheHighestItemOfTheBlock) {
    StaticsBuilder map(MapGeometry{16, 24});
    map.Block(0, {Item(1, 0, 0, 10), Item(2, 7, 7, 10), Item(3, 3, 3, 9)});  // tie: the later
    map.Block(1, {Item(3, 0, 0, -1), Item(9, 1, 1, 50), Item(1, 5, 5, -2)}); // no colour passed
    map.Block(2, {Item(9, 0, 0, 0)});                                        // nothing shows
    map.Block(5, {Item(4, 8, 0, 100), Item(1, 0, 0, -128)});                 // off-block record
    ItemColors colors = ItemColors::FromRadarColors(Radar);
    const std::vector<uint16_t> expected = {Green, Blue, 0, 0, 0, Red};
    for (uint32_t block = 0; block < map.Map.BlockCount(); ++block)
        EXPECT_EQ(BlockColor(ViewOfImages(map), colors, block), expected[block])
            << "block " << block;

    std::atomic<bool> stop = false;
    uint32_t lastDone = 0, lastTotal = 0;
    auto all =
        RenderBlockColors(ViewOfImages(map), colors, stop, [&](uint32_t done, uint32_t total) {
            lastDone = done;
            lastTotal = total;
        });
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(*all, expected);
    EXPECT_EQ(lastDone, 2u);
    EXPECT_EQ(lastTotal, 2u);

    stop = true;
    EXPECT_FALSE(RenderBlockColors(ViewOfImages(map), colors, stop).has_value());
}

TEST(BlockColorsJob, WorksOnItsOwnCopyAndHandsTheColoursBack) {
    auto art = FromArt(FallbackArt());
    StaticsBuilder map(MapGeometry{16, 24});
    map.Block(0, {Item(1, 0, 0, 0)});
    map.Block(4, {Item(2, 0, 0, 0), Item(3, 1, 1, 5)});
    std::atomic<int> finishedCalls = 0;
    auto job = std::make_unique<BlockColorsJob>(ViewOfImages(map), std::move(art->Colors),
                                                [&finishedCalls] { ++finishedCalls; });
    // The job has its own copy: the editor may change the images meanwhile.
    map.Entry(0, NoValue, NoValue);
    while (!job->IsFinished())
        std::this_thread::yield();
    EXPECT_EQ(job->Done(), job->Total());
    const auto blocks = job->TakeBlockColors();
    ASSERT_TRUE(blocks.has_value());
    EXPECT_EQ(*blocks, (std::vector<uint16_t>{Rgb15(21, 0, 10), 0, 0, 0, Rgb15(0, 31, 0), 0}));
    ItemColors colors = job->TakeItemColors();
    job.reset(); // waits for the finished call
    EXPECT_EQ(finishedCalls, 1);

    const int reads = art->Reads;
    EXPECT_EQ(colors.ColorOf(1), Rgb15(21, 0, 10));
    EXPECT_EQ(art->Reads, reads) << "the graphics the job met stay known";
}

} // namespace
} // namespace morvane::test
