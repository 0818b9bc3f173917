// morvane-cli render, run as a program: the PNG it writes and what it refuses.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "../preview/art_fixture.h"
#include "cli/sample_map.h"
#include "mapdata/settings_store.h"
#include "overview/item_colors.h"
#include "overview_fixture.h"
#include "support/cli_run.h"
#include "support/statics_fixture.h"
#include "support/temp_dir.h"

namespace morvane::test {
namespace {

// 5-bit channels 16, 8, 1 become 131, 65, 8 (c * 255 / 31, remainder dropped).
constexpr uint16_t Brown = Rgb15(16, 8, 1);
// The pixel the rendered PNG should hold wherever a cell's chosen item has graphic 1.
const QRgb BrownOnScreen = qRgb(131, 65, 8);
// A full 5-bit blue channel becomes 255 (31 * 255 / 31), so cells showing graphic 2 are expected
// as qRgb(0, 0, 255).
constexpr uint16_t Blue = Rgb15(0, 0, 31);

// Each test gets a fresh temporary directory holding statics, a radar colour file and art files,
// then runs the command line program against them.
class RenderCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // In each item the second and third values are the cell inside the 8 x 8 block and the
        // fourth is Z, as the tests below read them: {2, 3, 4, 20, 0} lands on cell 1499,1612.
        StaticsBuilder statics;
        // Block 95,945 (X 1496-1503, Y 1608-1615) and its neighbour to the right.
        statics.Block(FirstMap.BlockNumber(1496, 1608),
                      {{1, 0, 0, 0, 0}, {2, 0, 0, -3, 0}, {1, 7, 7, 0, 0}, {2, 3, 4, 20, 0}});
        // Only the neighbour block's first cell, 1504,1608, gets an item; its other cells stay
        // empty.
        statics.Block(FirstMap.BlockNumber(1504, 1608), {{2, 0, 0, 0, 0}});
        // Offset 7,7 of the block holding 6143,4095 puts graphic 1 on that cell, which the art
        // colour test renders alone.
        statics.Block(FirstMap.BlockNumber(6143, 4095), {{1, 7, 7, 0, 0}});
        statics.WriteFiles(index, data);
        // Graphic 1 gets Brown and graphic 2 gets Blue; other graphics have no radar colour.
        const std::vector<uint8_t> radar = RadarFile({{1, Brown}, {2, Blue}}, 2);
        WriteBytes(radarcol, radar);
        ArtImages art;
        // The art colour test expects graphic 1's colour to come from this entry: a two-pixel-wide
        // picture whose single row holds red then blue.
        art.Picture(0x4001, RunLengthPicture(2, {{{0, {0x7C00, 0x001F}}}})); // red and blue
        art.WriteFiles(artIndex, artData);
    }

    // Starts with "--index" and has no leading space, so callers put "render " in front of it.
    std::string Statics() const { return "--index " + index + " --data " + data; }
    // A missing or unreadable PNG gives a null image, so the size assertions fail instead of
    // reading pixels.
    QImage Written() const { return QImage(QString::fromStdString(out), "PNG"); }

    // Declared before the paths, because members are initialised in declaration order and the
    // paths need dir.
    TempDir dir;
    std::string index = dir.File("Staidx0.mul");
    std::string data = dir.File("Statics0.mul");
    std::string radarcol = dir.File("radarcol.mul");
    std::string artIndex = dir.File("Artidx.mul");
    std::string artData = dir.File("Art.mul");
    std::string out = dir.File("map.png");
};

TEST_F(RenderCommand, WritesTheAreaOnePixelPerCell) {
    // X 1500 to 1505 crosses into the next block column; Y 1608 to 1612.
    CliRun run = RunCli(dir, "render " + Statics() + " --radarcol " + radarcol + " --out " + out +
                                 " --area 1496 1505 1608 1612");
    ASSERT_EQ(run.Status, 0) << run.Err;
    // The bounds count inclusively: 1505 - 1496 + 1 = 10 columns and 1612 - 1608 + 1 = 5 rows.
    EXPECT_EQ(run.Out, "wrote " + out + " (10 x 5 pixels)\n");
    const QImage picture = Written();
    ASSERT_EQ(picture.size(), QSize(10, 5));
    // Cell 1496,1608 holds graphic 1 at Z 0 and graphic 2 at Z -3; the higher item decides the
    // colour.
    EXPECT_EQ(picture.pixel(0, 0), BrownOnScreen) << "Z 0 over Z -3";
    EXPECT_EQ(picture.pixel(3, 4), qRgb(0, 0, 255)) << "cell 1499,1612";
    EXPECT_EQ(picture.pixel(8, 0), qRgb(0, 0, 255)) << "cell 1504,1608 of the next block";
    // Cell 1505,1612 lies in the neighbour block, which has an item only on its first cell.
    EXPECT_EQ(picture.pixel(9, 4), qRgb(0, 0, 0)) << "an empty cell";
    // Cell 1503,1608, the first block's last column, has no item.
    EXPECT_EQ(picture.pixel(7, 0), qRgb(0, 0, 0));
}

// With no --area, the picture covers the map size read from the index file rather than the default
// map.
TEST_F(RenderCommand, WithoutAnAreaWritesTheWholeMapOfItsSize) {
    // A map of 1448 x 1448 cells (the size its index file gives).
    StaticsBuilder square(MapGeometry{1448, 1448});
    // At places items by absolute cell, here the map's opposite corners.
    At(square, 1447, 1447, {{1, 7, 7, 0, 0}});
    At(square, 0, 0, {{2, 0, 0, 0, 0}});
    square.WriteFiles(dir.File("staidx4.mul"), dir.File("statics4.mul"));
    CliRun run =
        RunCli(dir, "render --index " + dir.File("staidx4.mul") + " --data " +
                        dir.File("statics4.mul") + " --radarcol " + radarcol + " --out " + out);
    ASSERT_EQ(run.Status, 0) << run.Err;
    const QImage picture = Written();
    ASSERT_EQ(picture.size(), QSize(1448, 1448));
    EXPECT_EQ(picture.pixel(1447, 1447), BrownOnScreen) << "the last cell";
    EXPECT_EQ(picture.pixel(0, 0), qRgb(0, 0, 255));
    // Cell 1,0 has no item and shows black.
    EXPECT_EQ(picture.pixel(1, 0), qRgb(0, 0, 0));

    // X 1448 is one past the last column, so the same map rejects it with status 1 and names the
    // valid inclusive ranges.
    run = RunCli(dir, "render --index " + dir.File("staidx4.mul") + " --data " +
                          dir.File("statics4.mul") + " --radarcol " + radarcol + " --out " + out +
                          " --area 0 1448 0 10");
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("X 0 to 1447, Y 0 to 1447"), std::string::npos) << run.Err;
}

TEST_F(RenderCommand, TakesColoursFromTheArtWithoutARadarColourFile) {
    // No --radarcol here; the single cell 6143,4095 holds only graphic 1.
    CliRun run = RunCli(dir, "render " + Statics() + " --artidx " + artIndex + " --art " + artData +
                                 " --out " + out + " --area 6143 6143 4095 4095");
    ASSERT_EQ(run.Status, 0) << run.Err;
    const QImage picture = Written();
    ASSERT_EQ(picture.size(), QSize(1, 1));
    // The mean of red and blue, 128 -> 16 -> 131.
    EXPECT_EQ(picture.pixel(0, 0), qRgb(131, 0, 131));
}

// Every case must fail with the expected status and message and must leave the output file as it
// was.
TEST_F(RenderCommand, RefusesBadInputAndWritesNothing) {
    const std::string radar = " --radarcol " + radarcol;
    // The table expects status 1 for areas outside the map or empty, and for files that cannot be
    // opened, and status 2 for bad or conflicting arguments.
    const struct {
        std::string Arguments;
        int Status;
        const char* Says;
    } cases[] = {
        {radar + " --area 0 6144 0 10", 1, "outside the map"},
        {radar + " --area 0 10 4090 4096", 1, "outside the map"},
        {radar + " --area -1 10 0 10", 1, "outside the map"},
        {radar + " --area 10 9 0 10", 1, "is empty"},
        {" --radarcol " + dir.File("missing.mul"), 1, "Cannot open file"},
        {" --radarcol " + dir.Path().string(), 1, "Cannot open file"},
        {" --artidx " + artIndex + " --art " + dir.File("missing.mul"), 1, "Cannot open file"},
        {"", 2, "--radarcol"},
        {radar + " --art " + artData + " --artidx " + artIndex, 2, "excludes"},
        {" --artidx " + artIndex, 2, "requires"},
        {radar + " --area 0 1 2", 2, "--area"},
        {radar + " --area 0 x 0 10", 2, "not a signed 32-bit"},
    };
    for (const auto& c : cases) {
        // Rewritten before every case, so any write by the previous run cannot hide a write by
        // this one.
        WriteText(out, "earlier");
        CliRun run = RunCli(dir, "render " + Statics() + c.Arguments + " --out " + out);
        EXPECT_EQ(run.Status, c.Status) << c.Arguments << "\n" << run.Err;
        EXPECT_NE(run.Err.find(c.Says), std::string::npos) << c.Arguments << "\n" << run.Err;
        EXPECT_EQ(ReadText(out), "earlier") << c.Arguments;
    }
    // Statics that cannot be read.
    std::filesystem::remove(out);
    // The index path does not exist, so the statics cannot be read.
    CliRun run = RunCli(dir, "render --index " + dir.File("none") + " --data " + data + radar +
                                 " --out " + out);
    EXPECT_EQ(run.Status, 1);
    // The output was removed first, so its existence would prove the program wrote one.
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(RenderSample, TheSampleNamesARadarColourFileThatShowsItsTowns) {
    TempDir dir;
    CliRun run = RunCli(dir, "sample " + dir.File("demo"));
    ASSERT_EQ(run.Status, 0) << run.Err;
    // Reads the settings that the sample command wrote.
    TDaten settings(dir.File("demo"));
    // The empty default makes a missing key fail the equality below.
    const std::string radar = settings.ReadString("Files", "Radarcol", "");
    EXPECT_EQ(radar, dir.File("demo/radarcol.mul"));
    EXPECT_NE(run.Out.find("wrote " + radar), std::string::npos) << run.Out;

    // Every sample graphic has a colour, and the trees are green.
    ItemColors colors = ReadRadarColors(radar);
    for (uint16_t graphic : SampleGraphics) {
        EXPECT_NE(colors.ColorOf(graphic), NoItemColor) << graphic;
        // Colour 0 is black, which would look the same as an empty cell in the picture.
        EXPECT_NE(colors.ColorOf(graphic), 0) << graphic;
    }
    for (uint16_t tree : {0x0CCA, 0x0CE3}) {
        const uint16_t color = colors.ColorOf(tree);
        // Bits 5 to 9 are the green channel; it must exceed red (bits 10 to 14) and blue (bits 0
        // to 4).
        EXPECT_GT((color >> 5) & 0x1F, (color >> 10) & 0x1F) << "tree " << tree;
        EXPECT_GT((color >> 5) & 0x1F, color & 0x1F) << "tree " << tree;
    }

    // The crowded block where the editor starts shows in the picture.
    const std::string out = dir.File("town.png");
    // The statics paths come from the same settings, so the sample's own files are rendered.
    run = RunCli(dir, "render --index " + settings.ReadString("Files", "OStaidx0", "") +
                          " --data " + settings.ReadString("Files", "OStatics0", "") +
                          " --radarcol " + radar + " --out " + out + " --area 1496 1503 1608 1615");
    ASSERT_EQ(run.Status, 0) << run.Err;
    const QImage town(QString::fromStdString(out), "PNG");
    // X 1496 to 1503 and Y 1608 to 1615 are one whole block, 8 x 8 cells.
    ASSERT_EQ(town.size(), QSize(8, 8));
    int coloured = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            coloured += (town.pixel(x, y) & 0xFFFFFF) != 0;
    EXPECT_EQ(coloured, 64) << "a walled yard full of things";
}

} // namespace
} // namespace morvane::test
