// The script writers (Sphere and WSC): bytes of one item, the position shift,
// opening and closing the file.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "areatools/export_script.h"
#include "mapdata/disk_steps.h"
#include "mapdata/file_error.h"
#include "support/temp_dir.h"

namespace morvane {
namespace {

using test::ReadText;
using test::TempDir;
using test::WriteText;

// The bytes written for one item, each line ended by "\n".
std::string WrittenLines(const ExportItem& item) {
    // Uses EXPECT and not ASSERT because gtest's ASSERT macros only compile in functions returning
    // void. Each call gets its own temporary folder, so no case sees another's file.
    TempDir dir;
    auto file = openExportFile(dir.File("one.scp"));
    EXPECT_TRUE(file);
    writeSphereItem(*file, item, LineEnding::LF);
    // The written bytes only reach the path on Close, as the ExportFile test below shows, so
    // reading has to come after it.
    EXPECT_TRUE(file->Close());
    return ReadText(dir.File("one.scp"));
}

// One expected writer output per item. The name is streamed into the failure message so that a
// failing row can be found.
struct ItemCase {
    const char* name;
    ExportItem item;
    const char* lines;
};

// The rows pin the Sphere number formats. Graphic and colour are written as lower-case hex behind
// one extra 0, with no padding: 0x0021 gives COLOR=021, 0x10 gives WORLDITEM 010 and 0 gives 00. A
// colour of 0 drops the COLOR line. X and Y print unsigned and Z signed. SERIAL and ATTR never
// change. A nonzero sixth initializer becomes a fourth P value.
TEST(SphereItem, LinesAndNumberFormats) {
    const ItemCase cases[] = {
        {"worked example",
         {0x0E3D, 1500, 1620, 5, 0x0481},
         "[WORLDITEM 0e3d]\nSERIAL=04000000\nATTR=08010\nCOLOR=0481\nP=1500,1620,5\n\n"},
        {"colour 0 has no colour line",
         {0x0E3D, 1500, 1620, 5, 0},
         "[WORLDITEM 0e3d]\nSERIAL=04000000\nATTR=08010\nP=1500,1620,5\n\n"},
        {"graphic 0", {0, 0, 0, 0, 0}, "[WORLDITEM 00]\nSERIAL=04000000\nATTR=08010\nP=0,0,0\n\n"},
        {"largest graphic and colour, unpadded colour",
         {0xFFFF, 6143, 4095, 255, 0x0021},
         "[WORLDITEM 0ffff]\nSERIAL=04000000\nATTR=08010\nCOLOR=021\nP=6143,4095,255\n\n"},
        {"unsigned X and Y, signed Z",
         {0xABC, 4294967295u, 4294967290u, -2147483647 - 1, 0xFFFF},
         "[WORLDITEM 0abc]\nSERIAL=04000000\nATTR=08010\nCOLOR=0ffff\n"
         "P=4294967295,4294967290,-2147483648\n\n"},
        {"digit-count boundaries",
         {0x10, 1000000000, 999999999, -10, 0x100},
         "[WORLDITEM 010]\nSERIAL=04000000\nATTR=08010\nCOLOR=0100\n"
         "P=1000000000,999999999,-10\n\n"},
        {"two and three digits",
         {0xF, 10, 99, 100, 0xFFF},
         "[WORLDITEM 0f]\nSERIAL=04000000\nATTR=08010\nCOLOR=0fff\nP=10,99,100\n\n"},
        {"a map other than 0 as a fourth value",
         {0x0E3D, 2303, 1599, 5, 0, 2},
         "[WORLDITEM 0e3d]\nSERIAL=04000000\nATTR=08010\nP=2303,1599,5,2\n\n"},
        {"the longest item",
         {0xFFFF, 4294967295u, 4294967295u, -2147483647 - 1, 0xFFFF, 4294967295u},
         "[WORLDITEM 0ffff]\nSERIAL=04000000\nATTR=08010\nCOLOR=0ffff\n"
         "P=4294967295,4294967295,-2147483648,4294967295\n\n"},
    };
    // Each row goes through WrittenLines, so each row has a fresh folder and a fresh file.
    for (const ItemCase& c : cases)
        EXPECT_EQ(WrittenLines(c.item), c.lines) << c.name;
}

// One item is 5 lines plus a blank line, 70 bytes with LF. CRLF adds one byte per line end, so 70
// + 6 = 76. Two items then give 152 or 140 bytes.
TEST(SphereItem, LineEndingsAreBytes) {
    TempDir dir;
    const ExportItem item{0x0E3D, 1500, 1620, 5, 0x0481};
    // The same path is reopened on each pass. The exact size on the LF pass, which runs second,
    // therefore also shows that reopening replaces the CRLF file and does not append to it.
    for (LineEnding ending : {LineEnding::CRLF, LineEnding::LF}) {
        auto file = openExportFile(dir.File("item.scp"));
        ASSERT_TRUE(file);
        writeSphereItem(*file, item, ending);
        writeSphereItem(*file, item, ending);
        ASSERT_TRUE(file->Close());
        std::string text = ReadText(dir.File("item.scp"));
        if (ending == LineEnding::CRLF) {
            ASSERT_EQ(text.size(), 2u * 76);
            EXPECT_EQ(text.substr(0, 76), "[WORLDITEM 0e3d]\r\nSERIAL=04000000\r\nATTR=08010\r\n"
                                          "COLOR=0481\r\nP=1500,1620,5\r\n\r\n");
        } else {
            ASSERT_EQ(text.size(), 2u * 70);
            EXPECT_TRUE(text.substr(0, 70).ends_with("\nP=1500,1620,5\n\n"));
        }
        // Two writes of one item must give equal halves, so nothing written depends on what came
        // before in the file.
        EXPECT_EQ(text.substr(0, text.size() / 2), text.substr(text.size() / 2));
    }
}

// The bytes written for WSC items numbered from 1.
std::string WrittenWsc(const std::vector<ExportItem>& items, LineEnding ending) {
    // Pre-increment makes the first serial 1. The writer uses the number it is given both in the
    // section header and in SERIAL.
    TempDir dir;
    auto file = openExportFile(dir.File("items.wsc"));
    EXPECT_TRUE(file);
    uint32_t serial = 0;
    for (const ExportItem& item : items)
        writeWscItem(*file, item, ++serial, ending);
    EXPECT_TRUE(file->Close());
    return ReadText(dir.File("items.wsc"));
}

// WSC writes graphic and colour in decimal: 0x0E3D is 3645 and 0x0481 is 1153. It writes COLOR
// even at 0. Each item ends with fixed NAME, CONT and TYPE lines, a closing brace and a blank
// line.
TEST(WscItem, LinesAndNumberFormats) {
    const ItemCase cases[] = {
        {"decimal graphic and colour, signed Z",
         {0x0E3D, 1500, 1620, -5, 0x0481},
         "SECTION WORLDITEM 1\n{\nSERIAL 1\nNAME #\nID 3645\nX 1500\nY 1620\nZ -5\n"
         "COLOR 1153\nCONT -1\nTYPE 255\n}\n\n"},
        {"colour 0 is written",
         {0, 0, 0, 0, 0},
         "SECTION WORLDITEM 1\n{\nSERIAL 1\nNAME #\nID 0\nX 0\nY 0\nZ 0\nCOLOR 0\n"
         "CONT -1\nTYPE 255\n}\n\n"},
        {"largest values",
         {0xFFFF, 4294967295u, 4294967295u, -2147483647 - 1, 0xFFFF},
         "SECTION WORLDITEM 1\n{\nSERIAL 1\nNAME #\nID 65535\nX 4294967295\nY 4294967295\n"
         "Z -2147483648\nCOLOR 65535\nCONT -1\nTYPE 255\n}\n\n"},
    };
    for (const ItemCase& c : cases)
        EXPECT_EQ(WrittenWsc({c.item}, LineEnding::LF), c.lines) << c.name;
}

TEST(WscItem, SerialsCountInFileOrderAndLinesEndAsAsked) {
    const ExportItem item{1, 2, 3, 4, 5};
    const std::string lf = WrittenWsc({item, item, item}, LineEnding::LF);
    // Three equal items with one-digit serials make three sections of equal length. The second
    // section must therefore start exactly a third of the way in.
    EXPECT_EQ(lf.find("SECTION WORLDITEM 2\n{\nSERIAL 2\n"), lf.size() / 3);
    EXPECT_TRUE(lf.ends_with("SECTION WORLDITEM 3\n{\nSERIAL 3\nNAME #\nID 1\nX 2\nY 3\nZ 4\n"
                             "COLOR 5\nCONT -1\nTYPE 255\n}\n\n"));
    const std::string crlf = WrittenWsc({item, item}, LineEnding::CRLF);
    EXPECT_EQ(crlf.substr(0, crlf.size() / 2),
              "SECTION WORLDITEM 1\r\n{\r\nSERIAL 1\r\nNAME #\r\nID 1\r\nX 2\r\nY 3\r\n"
              "Z 4\r\nCOLOR 5\r\nCONT -1\r\nTYPE 255\r\n}\r\n\r\n");
    // Counts LFs with no CR right before them. An LF at index 0 counts as bare.
    size_t bare = 0;
    for (size_t i = 0; i < crlf.size(); ++i)
        bare += crlf[i] == '\n' && (i == 0 || crlf[i - 1] != '\r');
    EXPECT_EQ(bare, 0u) << "every LF follows a CR";
}

// Expected X, Y and Z after applying shift to item. The shift's five values are used as old corner
// X and Y, new corner X and Y, then a Z offset.
struct ShiftCase {
    const char* name;
    ExportItem item;
    PositionShift shift;
    uint32_t x, y;
    int32_t z;
};

// X and Y follow old - from + to, modulo 2^32, and Z gets the fifth value added. For example, 1500
// - 1496 + 5000 = 5004, and 1496 - 1496 + (-1) wraps to 4294967295. Z 251 is taken as 251, so 251
// - 256 = -5. In the last row, 4294967295 + 2147483648 + 2147483647 wraps to 4294967294, and Z
// 2147483647 + 1 wraps to INT32_MIN.
TEST(PositionShift, MovesTheCornerAndWraps) {
    const ShiftCase cases[] = {
        {"example", {1, 1500, 1620, 5, 0}, {1496, 1608, 5000, 1000, 0}, 5004, 1012, 5},
        {"onto itself, Z still moves",
         {1, 1500, 1620, 5, 0},
         {1500, 1600, 1500, 1600, 7},
         1500,
         1620,
         12},
        {"below 0 wraps to unsigned",
         {1, 1496, 1608, 0, 0},
         {1496, 1608, -1, -2, 0},
         4294967295u,
         4294967294u,
         0},
        {"negative Z-Level", {1, 0, 0, 3, 0}, {0, 0, 0, 0, -10}, 0, 0, -7},
        {"Z byte 0xFB with Z-Level -256", {1, 0, 0, 251, 0}, {0, 0, 0, 0, -256}, 0, 0, -5},
        {"32-bit wrap without overflow",
         {1, 4294967295u, 0, 2147483647, 0},
         {-2147483647 - 1, 0, 2147483647, 0, 1},
         4294967294u,
         0,
         -2147483647 - 1},
    };
    for (const ShiftCase& c : cases) {
        ExportItem moved = applyPositionShift(c.item, c.shift);
        EXPECT_EQ(moved.X, c.x) << c.name;
        EXPECT_EQ(moved.Y, c.y) << c.name;
        EXPECT_EQ(moved.Z, c.z) << c.name;
        // Only the position moves; graphic and colour pass through unchanged.
        EXPECT_EQ(moved.Graphic, c.item.Graphic) << c.name;
        EXPECT_EQ(moved.Color, c.item.Color) << c.name;
    }
}

// Opening leaves the target untouched. Close puts the written bytes in place, even when there are
// none, which empties the file.
TEST(ExportFile, ReplacesTheFileOnlyWhenClosedAndFailsOnBadPaths) {
    TempDir dir;
    const std::string path = dir.File("old.scp");
    WriteText(path, "old contents");
    auto file = openExportFile(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(ReadText(path), "old contents") << "nothing changes before Close";
    EXPECT_TRUE(file->Close());
    EXPECT_EQ(ReadText(path), "") << "an export of no item leaves 0 bytes";

    // A file dropped unclosed (a failed export) leaves the old script.
    WriteText(path, "old contents");
    {
        auto dropped = openExportFile(path);
        ASSERT_TRUE(dropped);
        // The handle leaves scope at the closing brace without Close, as it would in an export
        // that fails midway.
        writeSphereItem(*dropped, ExportItem{}, LineEnding::LF);
    }
    EXPECT_EQ(ReadText(path), "old contents");

    // Open returns an empty handle for an empty path, a path in a missing folder, and a folder.
    EXPECT_FALSE(openExportFile(""));
    EXPECT_FALSE(openExportFile(dir.File("missing/folder.scp")));
    EXPECT_FALSE(openExportFile(dir.Path().string())) << "a folder is no file";
}

TEST(ExportFile, LargeOutputIsCompleteAndWriteErrorsAreCaught) {
    TempDir dir;
    const std::string path = dir.File("big.scp");
    auto file = openExportFile(path);
    ASSERT_TRUE(file);
    // More than the write buffer holds, so that it is flushed on the way.
    for (uint32_t i = 0; i < 40000; ++i)
        writeSphereItem(*file, ExportItem{static_cast<uint16_t>(i), i, i, 0, 0}, LineEnding::CRLF);
    EXPECT_TRUE(file->Close());
    std::string text = ReadText(path);
    EXPECT_TRUE(text.ends_with("\r\nP=39999,39999,0\r\n\r\n"));
    // 39999 is 0x9c3f. The first place its header appears must also be the last header in the
    // file, so no item follows it.
    EXPECT_EQ(text.find("[WORLDITEM 09c3f]"), text.rfind("[WORLDITEM 0")); // 39999 is last

    // A device is never replaced; a full disk leaves the old script as it was.
    std::string why;
    // The optional second argument receives the reason. A device path is refused at open, before
    // any byte is written.
    EXPECT_FALSE(openExportFile("/dev/full", &why));
    EXPECT_EQ(why, "Cannot open file /dev/full: not a regular file");
    // The hook returns an errno for each disk step: every Write fails with ENOSPC and every other
    // step succeeds. SetStepHook returns the hook it replaces, which is kept so it can be put
    // back.
    const disk::StepHook previous = disk::SetStepHook(
        [](disk::Step step, const std::string&) { return step == disk::Step::Write ? ENOSPC : 0; });
    auto full = openExportFile(path);
    ASSERT_TRUE(full);
    writeSphereItem(*full, ExportItem{}, LineEnding::LF);
    EXPECT_FALSE(full->Close()) << "a file that took no byte is not complete";
    disk::SetStepHook(previous);
    // Failure still holds the reason after Close. The message names the target path given to open.
    EXPECT_EQ(full->Failure(), "Unable to write to " + path + ": " + SystemReason(ENOSPC));
    // The target keeps the 40000-item export written above.
    EXPECT_EQ(ReadText(path), text);
    // Counts the folder's entries; exactly one means only big.scp is there after the failed Close.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary is left";
}

} // namespace
} // namespace morvane
