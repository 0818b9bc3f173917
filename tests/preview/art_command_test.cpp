// morvane-cli art, run as a program: the PNG it writes, its exit statuses.

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

#include "art_fixture.h"
#include "support/temp_dir.h"

namespace morvane::test {
namespace {

// Each test writes an art index and data file with three entries into a fresh directory and runs
// the art command on them.
class ArtCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // Entry 7: one row with red at x 1 and blue at x 2, a second row with
        // black at x 0; entry 9: a tile; entry 8: no picture.
        images.Picture(7, RunLengthPicture(3, {{{1, {0x7C00, 0x001F}}}, {{0, {0x0000}}}}));
        // Entry 9 is a diamond tile whose pixels are all green.
        images.Picture(9, DiamondTile([](int, int) { return uint16_t{0x03E0}; }));
        // Offset 0xFFFFFFFF marks entry 8 as having no picture.
        images.Entry(8, 0xFFFFFFFF);
        images.WriteFiles(indexPath, artPath);
    }

    // Runs morvane-cli art with the arguments; returns the exit status.
    int Run(const std::string& entry, const std::string& art = {}, const std::string& index = {}) {
        // Paths are single-quoted for the shell; "--" ends the options, so an entry such as "-1"
        // reaches the program as the entry; stderr goes to errPath and stdout is discarded.
        std::string command = std::string("'") + MORVANE_CLI + "' art --artidx '" +
                              (index.empty() ? indexPath : index) + "' --art '" +
                              (art.empty() ? artPath : art) + "' --out '" + outPath + "' -- " +
                              entry + " 2>'" + errPath + "' >/dev/null";
        int status = std::system(command.c_str());
        // The status from std::system is a wait status; a run that did not exit normally is
        // reported as -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Errors() const { return ReadText(errPath); }

    TempDir dir;
    std::string artPath = dir.File("Art.mul");
    std::string indexPath = dir.File("Artidx.mul");
    std::string outPath = dir.File("picture.png");
    std::string errPath = dir.File("stderr.txt");
    ArtImages images;
};

TEST_F(ArtCommand, WritesThePictureAsThePreviewShowsIt) {
    // "+9" must draw the same as "9"; std::atoi below also reads it as 9.
    for (const char* entry : {"7", "9", "+9"}) {
        std::filesystem::remove(outPath);
        ASSERT_EQ(Run(entry), 0) << Errors();
        QImage written(QString::fromStdString(outPath), "PNG");
        // The PNG is 121 x 225 whatever the picture's own size.
        ASSERT_EQ(written.width(), 121);
        ASSERT_EQ(written.height(), 225);
        ArtCanvas expected;
        ASSERT_TRUE(Decode(images, std::atoi(entry), expected));
        for (int y = 0; y < 225; ++y)
            for (int x = 0; x < 121; ++x) {
                // The canvas keeps red in the low byte and blue in the third, so the channels are
                // swapped into qRgb order.
                uint32_t c = expected.At(x, y);
                ASSERT_EQ(written.pixel(x, y) & 0xFFFFFF,
                          qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF) & 0xFFFFFF)
                    << "entry " << entry << " pixel " << x << "," << y;
            }
    }
    // The run-length picture by hand: white, red, blue; black drawn as black.
    QImage written(QString::fromStdString(dir.File("picture.png")));
    ASSERT_EQ(Run("7"), 0);
    written.load(QString::fromStdString(outPath));
    // Canvas pixels the picture does not cover are written as white.
    EXPECT_EQ(written.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(written.pixel(1, 0), qRgb(255, 0, 0));
    EXPECT_EQ(written.pixel(2, 0), qRgb(0, 0, 255));
    // A 0x0000 pixel is drawn as black, not left as background.
    EXPECT_EQ(written.pixel(0, 1), qRgb(0, 0, 0));
    EXPECT_EQ(written.pixel(120, 224), qRgb(255, 255, 255));
}

TEST_F(ArtCommand, AnEntryWithoutPictureWritesNoFile) {
    // Entry 8 has no picture, 10 lies past the index, -1 is negative and 2147483647 is far past
    // the end; each gives status 1.
    for (const char* entry : {"8", "10", "-1", "2147483647"}) {
        std::filesystem::remove(outPath);
        EXPECT_EQ(Run(entry), 1) << entry;
        EXPECT_FALSE(std::filesystem::exists(outPath)) << entry;
        EXPECT_NE(Errors().find("has no picture"), std::string::npos) << Errors();
    }
    // A file already there stays as it was.
    WriteText(outPath, "old");
    EXPECT_EQ(Run("8"), 1);
    EXPECT_EQ(ReadText(outPath), "old");
}

TEST_F(ArtCommand, FailuresAndUsageErrors) {
    const std::string missing = dir.File("missing.mul");
    EXPECT_EQ(Run("7", missing, missing), 1);
    EXPECT_EQ(Errors(), "morvane-cli: Cannot open file " + missing + "\n");
    // With the art file present, the message names the missing index file.
    EXPECT_EQ(Run("7", artPath, missing), 1);
    EXPECT_EQ(Errors(), "morvane-cli: Cannot open file " + missing + "\n");
    // Hexadecimal, fractional, beyond a signed 32-bit value, non-numeric and empty entries are
    // usage errors with status 2.
    for (const char* entry : {"0x7", "7.0", "2147483648", "seven", "''"})
        EXPECT_EQ(Run(entry), 2) << entry;
    EXPECT_FALSE(std::filesystem::exists(outPath));
}

} // namespace
} // namespace morvane::test
