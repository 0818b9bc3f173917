// Pictures decoded from hand-built art files, compared pixel for pixel.

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include "art_fixture.h"
#include "mapdata/file_error.h"
#include "preview/art_decoder.h"
#include "support/temp_dir.h"

namespace morvane::test {
namespace {

constexpr uint16_t Red = 0x7C00;
constexpr uint16_t Green = 0x03E0;
constexpr uint16_t Blue = 0x001F;
constexpr uint16_t Black = 0x0000;
constexpr uint32_t RgbRed = 0x0000FF;
constexpr uint32_t RgbGreen = 0x00FF00;
constexpr uint32_t RgbBlue = 0xFF0000;
constexpr uint32_t RgbWhite = 0xFFFFFF;

uint32_t Rgb(uint16_t pixel) {
    return Color16ToRgb(static_cast<uint8_t>(pixel & 0xFF), static_cast<uint8_t>(pixel >> 8));
}

// A white canvas with the given pixels set.
ArtCanvas WhiteWith(std::initializer_list<std::tuple<int, int, uint32_t>> pixels) {
    ArtCanvas canvas;
    for (auto [x, y, color] : pixels)
        canvas.Set(x, y, color);
    return canvas;
}

// The diamond tile as the image shows it, worked out pixel by pixel from the
// image side: which tile pixel covers image pixel (x, y)?
ArtCanvas ExpectedTile(const std::vector<uint8_t>& bytes) {
    ArtCanvas canvas;
    for (int y = 0; y < 88; ++y) {
        for (int x = 0; x < 88; ++x) {
            int r = y / 2, c = x / 2;
            int before = 0; // pixels of the rows above
            for (int above = 0; above < r; ++above)
                before += above < 22 ? 2 * (above + 1) : 2 * (44 - above);
            int count = r < 22 ? 2 * (r + 1) : 2 * (44 - r);
            int first = 22 - count / 2;
            if (c < first || c >= first + count)
                continue;
            size_t at = 2 * static_cast<size_t>(before + c - first);
            canvas.Set(x, y, Color16ToRgb(bytes[at], bytes[at + 1]));
        }
    }
    return canvas;
}

struct ColorCase {
    uint16_t Pixel;
    uint32_t Rgb;
};

TEST(Color16ToRgb, ConvertsEachChannelWithTheRemainderDropped) {
    const ColorCase cases[] = {
        {0x7FFF, RgbWhite}, {0x7C00, RgbRed},
        {0x03E0, RgbGreen}, {0x001F, RgbBlue},
        {0x8000, 0},        {0x0000, 0},
        {0x0421, 0x080808}, {0xFFFF, RgbWhite},
        {16 << 10, 131},    {30, 246u << 16},
        {1 << 5, 8u << 8},  {(30 << 10) | (16 << 5) | 1, 246 + 131 * 256 + 8 * 65536},
    };
    for (const ColorCase& c : cases)
        EXPECT_EQ(Rgb(c.Pixel), c.Rgb) << std::hex << "pixel 0x" << c.Pixel;
    // The first byte in the file is the low byte.
    EXPECT_EQ(Color16ToRgb(0x1F, 0x00), RgbBlue);
    EXPECT_EQ(Color16ToRgb(0x00, 0x7C), RgbRed);
}

class RunLengthTest : public ::testing::Test {
protected:
    // Decodes the picture as entry 5 onto a patterned canvas.
    ArtCanvas Draw(const std::vector<uint8_t>& picture, bool expectDrawn = true) {
        ArtImages images;
        images.Picture(5, picture);
        ArtCanvas canvas = PatternCanvas();
        EXPECT_EQ(Decode(images, 5, canvas), expectDrawn);
        return canvas;
    }
};

TEST_F(RunLengthTest, SkipsXOffsetPixelsAndPaintsOnWhite) {
    ArtCanvas canvas = Draw(RunLengthPicture(3, {{{1, {Red, Blue}}}}));
    EXPECT_EQ(FirstDifference(canvas, WhiteWith({{1, 0, RgbRed}, {2, 0, RgbBlue}})), "");
}

TEST_F(RunLengthTest, XOffsetCountsFromTheEndOfThePreviousRun) {
    ArtCanvas canvas = Draw(RunLengthPicture(8, {{{1, {Red, Blue}}, {2, {Green, Black}}}}));
    EXPECT_EQ(
        FirstDifference(canvas,
                        WhiteWith({{1, 0, RgbRed}, {2, 0, RgbBlue}, {5, 0, RgbGreen}, {6, 0, 0}})),
        "");
}

TEST_F(RunLengthTest, RowsStartWhereTheRowTableSays) {
    // Rows stored bottom-up in the file, and an empty row in the middle.
    std::vector<ArtRow> rows = {{{0, {Red}}}, {}, {{3, {Green, Green}}}, {{1, {Blue}}, {0, {Red}}}};
    ArtCanvas canvas = Draw(RunLengthPicture(5, rows, 1, {3, 2, 1, 0}));
    EXPECT_EQ(FirstDifference(canvas, WhiteWith({{0, 0, RgbRed},
                                                 {3, 2, RgbGreen},
                                                 {4, 2, RgbGreen},
                                                 {1, 3, RgbBlue},
                                                 {2, 3, RgbRed}})),
              "");
}

TEST_F(RunLengthTest, ShowsOnlyWhatFallsOnTheCanvas) {
    // 200 columns and 450 rows (more rows than a 400-row table holds): the
    // left 121 columns of the top 225 rows show.
    auto pixel = [](int x, int y) {
        return static_cast<uint16_t>(((x % 32) << 10) | ((y % 32) << 5) | ((x + y) % 29));
    };
    std::vector<ArtRow> rows(450);
    ArtCanvas expected;
    for (int y = 0; y < 450; ++y) {
        ArtRun run{0, {}};
        for (int x = 0; x < 200; ++x) {
            run.Pixels.push_back(pixel(x, y));
            expected.Set(x, y, Rgb(pixel(x, y)));
        }
        rows[y] = {run};
    }
    ArtCanvas canvas = Draw(RunLengthPicture(200, rows));
    EXPECT_EQ(FirstDifference(canvas, expected), "");
}

TEST_F(RunLengthTest, ARunReaching2048EndsTheDecoding) {
    std::vector<uint16_t> pixels47(47, Blue);
    std::vector<uint16_t> pixels48(48, Blue);
    // Sum 2047: drawn (entirely outside), and the next row is decoded.
    ArtCanvas drawn = Draw(RunLengthPicture(1, {{{0, {Red}}}, {{2000, pixels47}}, {{0, {Green}}}}));
    EXPECT_EQ(FirstDifference(drawn, WhiteWith({{0, 0, RgbRed}, {0, 2, RgbGreen}})), "");
    // Sum 2048: decoding ends there; the row already drawn stays.
    ArtCanvas stopped =
        Draw(RunLengthPicture(1, {{{0, {Red}}}, {{2000, pixels48}}, {{0, {Green}}}}));
    EXPECT_EQ(FirstDifference(stopped, WhiteWith({{0, 0, RgbRed}})), "");
    // Also within a row, and before the run's pixels are read: here the data
    // file ends right after the run's XOffset and RunLength.
    std::vector<uint8_t> picture =
        RunLengthPicture(1, {{{0, {Red}}, {0xFFFF, {Green}}}, {{0, {Green}}}});
    picture.resize(picture.size() - 2 * 4 - 2 - 4); // the pixel, two end runs, row 1's run
    ArtCanvas cut = Draw(picture);
    EXPECT_EQ(FirstDifference(cut, WhiteWith({{0, 0, RgbRed}})), "");
}

TEST_F(RunLengthTest, APictureWhoseDataEndsBelowTheCanvasShowsItsTopRows) {
    // 300 rows of one red pixel each; the file ends right after row 224, the
    // last row that can show, so the rows below it have no data at all.
    std::vector<ArtRow> rows(300);
    ArtCanvas expected;
    for (int y = 0; y < 300; ++y) {
        rows[y] = {{static_cast<uint16_t>(y % 121), {Red}}};
        expected.Set(y % 121, y, RgbRed);
    }
    std::vector<uint8_t> picture = RunLengthPicture(121, rows);
    picture.resize(8 + 2 * 300 + 225 * (4 + 2 + 4));
    EXPECT_EQ(FirstDifference(Draw(picture), expected), "");
}

TEST_F(RunLengthTest, ARowIsReadOnlyUntilItPassesTheRightEdge) {
    // Row 0 fills the canvas's width and then holds a run that would end the
    // decoding; row 1 reaches the edge and its data ends there. Neither rest
    // can show, so neither is read.
    std::vector<ArtRow> rows = {
        {{0, std::vector<uint16_t>(121, Green)}, {0xFFFF, {Blue}}},
        {{120, {Red}}, {5, {Blue}}},
    };
    std::vector<uint8_t> picture = RunLengthPicture(121, rows);
    picture.resize(picture.size() - (4 + 2) - 4); // row 1's second run and its end
    ArtCanvas expected;
    for (int x = 0; x < 121; ++x)
        expected.Set(x, 0, RgbGreen);
    expected.Set(120, 1, RgbRed);
    EXPECT_EQ(FirstDifference(Draw(picture), expected), "");
}

TEST_F(RunLengthTest, NoRowsGiveAWhiteCanvas) {
    EXPECT_EQ(FirstDifference(Draw(RunLengthPicture(10, {})), ArtCanvas{}), "");
}

TEST(DiamondTile, FillsTwoByTwoSquaresRowAfterRowCentred) {
    // Each tile pixel its own colour, so a misplaced pixel shows.
    int serial = 0;
    auto tile = DiamondTile([&serial](int, int) { return static_cast<uint16_t>(++serial * 31); });
    tile[0] = 0x1F; // first pixel blue
    tile[1] = 0x00;
    tile[2022] = 0x00; // last pixel red
    tile[2023] = 0x7C;
    ArtImages images;
    images.Picture(0, tile);
    ArtCanvas canvas = PatternCanvas();
    ASSERT_TRUE(Decode(images, 0, canvas));
    EXPECT_EQ(FirstDifference(canvas, ExpectedTile(tile)), "");
    for (auto [x, y] : {std::pair{42, 0}, {43, 0}, {42, 1}, {43, 1}})
        EXPECT_EQ(canvas.At(x, y), RgbBlue) << x << "," << y;
    for (auto [x, y] : {std::pair{44, 86}, {45, 86}, {44, 87}, {45, 87}})
        EXPECT_EQ(canvas.At(x, y), RgbRed) << x << "," << y;
    for (auto [x, y] : {std::pair{41, 0}, {46, 0}, {0, 41}, {88, 44}, {43, 88}, {120, 224}})
        EXPECT_EQ(canvas.At(x, y), RgbWhite) << x << "," << y;
    for (auto [x, y] : {std::pair{0, 42}, {0, 45}, {87, 42}, {87, 45}})
        EXPECT_NE(canvas.At(x, y), RgbWhite) << x << "," << y;
}

TEST(DiamondTile, TheHeaderChoosesTheKind) {
    // The same bytes, padded to a tile's size, with different Headers.
    std::vector<ArtRow> rows = {{{0, {Red, Green}}}, {{1, {Blue}}}};
    for (uint32_t header : {0u, 0x10000u, 0xFFFFFFFFu, 1u, 0xFFFFu}) {
        std::vector<uint8_t> bytes = RunLengthPicture(2, rows, header);
        bytes.resize(2024, 0x42);
        ArtImages images;
        images.Picture(1, bytes);
        ArtCanvas canvas = PatternCanvas();
        ASSERT_TRUE(Decode(images, 1, canvas));
        ArtCanvas expected = header >= 1 && header <= 0xFFFF
                                 ? WhiteWith({{0, 0, RgbRed}, {1, 0, RgbGreen}, {1, 1, RgbBlue}})
                                 : ExpectedTile(bytes);
        EXPECT_EQ(FirstDifference(canvas, expected), "") << "Header 0x" << std::hex << header;
    }
}

struct NoPictureCase {
    const char* Name;
    std::function<void(ArtImages&)> Build;
    int32_t Entry;
};

TEST(EntriesWithoutPicture, LeaveTheCanvasUntouched) {
    const std::vector<uint8_t> rle = RunLengthPicture(3, {{{1, {Red, Blue}}}, {{0, {Green}}}});
    const std::vector<uint8_t> tile = DiamondTile([](int, int) { return Green; });
    auto picture = [](std::vector<uint8_t> bytes, size_t keep) {
        return [bytes, keep](ArtImages& images) {
            images.Picture(0, bytes);
            images.Data.resize(keep);
        };
    };
    const NoPictureCase cases[] = {
        {"Offset 0xFFFFFFFF", [](ArtImages& i) { i.Entry(3, 0xFFFFFFFF, 100); }, 3},
        {"negative entry", [&](ArtImages& i) { i.Picture(0, rle); }, -1},
        {"most negative entry", [&](ArtImages& i) { i.Picture(0, rle); }, INT32_MIN},
        {"entry past the index", [&](ArtImages& i) { i.Picture(0, rle); }, 1},
        {"entry far past the index", [&](ArtImages& i) { i.Picture(0, rle); }, INT32_MAX},
        {"entry cut by the index's end",
         [&](ArtImages& i) {
             i.Picture(0, rle);
             i.Index.resize(8);
         },
         0},
        {"Header past the data", [](ArtImages& i) { i.Entry(0, 10); }, 0},
        {"Header cut", picture(rle, 3), 0},
        {"Height cut", picture(rle, 7), 0},
        {"row table cut", picture(rle, 9), 0},
        {"run cut", picture(rle, rle.size() - 12), 0},
        {"pixels cut", picture(rle, rle.size() - 7), 0},
        {"last row's end cut", picture(rle, rle.size() - 1), 0},
        {"row start past the data",
         [&](ArtImages& i) {
             std::vector<uint8_t> bytes = rle;
             bytes[10] = 0xFF; // RowStart[1]
             i.Picture(0, bytes);
         },
         0},
        {"tile cut", picture(tile, 2023), 0},
        {"Offset near 4 GiB", [](ArtImages& i) { i.Entry(0, 0xFFFFFFFE); }, 0},
    };
    for (const NoPictureCase& c : cases) {
        ArtImages images;
        c.Build(images);
        ArtCanvas canvas = PatternCanvas();
        EXPECT_FALSE(Decode(images, c.Entry, canvas)) << c.Name;
        EXPECT_EQ(FirstDifference(canvas, PatternCanvas()), "") << c.Name;
    }
}

class DrawArtFiles : public ::testing::Test {
protected:
    TempDir dir;
    std::string artPath = dir.File("Art.mul");
    std::string indexPath = dir.File("Artidx.mul");
};

TEST_F(DrawArtFiles, DrawsTheSamePicturesAsFromMemory) {
    // Rows stored out of order make the file reader seek back and forth.
    std::vector<ArtRow> rows;
    for (int r = 0; r < 60; ++r)
        rows.push_back({{static_cast<uint16_t>(r % 7),
                         std::vector<uint16_t>(r + 1, static_cast<uint16_t>(r * 517))},
                        {3, {Red, Green}}});
    std::vector<size_t> order;
    for (size_t r = 0; r < rows.size(); ++r)
        order.push_back((r * 37) % rows.size());
    ArtImages images;
    images.Picture(2, RunLengthPicture(70, rows, 7, order));
    images.Picture(0x4006,
                   DiamondTile([](int r, int i) { return static_cast<uint16_t>(r * 44 + i); }));
    images.WriteFiles(indexPath, artPath);

    for (int32_t entry : {2, 0x4006}) {
        ArtCanvas fromFile = PatternCanvas();
        ArtCanvas fromMemory = PatternCanvas();
        ASSERT_TRUE(DrawArt(artPath, indexPath, entry, fromFile));
        ASSERT_TRUE(Decode(images, entry, fromMemory));
        EXPECT_EQ(FirstDifference(fromFile, fromMemory), "") << entry;
    }
    // An entry without a picture after a picture keeps it.
    ArtCanvas canvas;
    ASSERT_TRUE(DrawArt(artPath, indexPath, 2, canvas));
    ArtCanvas shown = canvas;
    EXPECT_FALSE(DrawArt(artPath, indexPath, 3, canvas));
    EXPECT_FALSE(DrawArt(artPath, indexPath, 0x7FFFFFFF, canvas));
    EXPECT_EQ(FirstDifference(canvas, shown), "");
}

TEST_F(DrawArtFiles, OpensTheDataFileFirst) {
    ArtImages images;
    images.Picture(0, RunLengthPicture(1, {{{0, {Red}}}}));
    const std::string missing = dir.File("missing.mul");
    struct Case {
        std::string Art, Index, Message;
    };
    const Case cases[] = {
        {missing, dir.File("also-missing.mul"), "Cannot open file " + missing},
        {"", "", "Cannot open file "},
        {"", indexPath, "Cannot open file "},
        {artPath, missing, "Cannot open file " + missing},
        {artPath, "", "Cannot open file "},
        {dir.Path().string(), indexPath,
         "Cannot open file " + dir.Path().string() + ": not a regular file"},
    };
    images.WriteFiles(indexPath, artPath);
    for (const Case& c : cases) {
        ArtCanvas canvas = PatternCanvas();
        try {
            DrawArt(c.Art, c.Index, 0, canvas);
            ADD_FAILURE() << "no error for " << c.Art << " / " << c.Index;
        } catch (const FileError& error) {
            EXPECT_EQ(std::string(error.what()), c.Message);
        }
        EXPECT_EQ(FirstDifference(canvas, PatternCanvas()), "");
    }
    ArtCanvas canvas;
    EXPECT_TRUE(DrawArt(artPath, indexPath, 0, canvas));
    EXPECT_EQ(canvas.At(0, 0), RgbRed);
}

} // namespace
} // namespace morvane::test
