// morvane-cli info, list, compact and sample on small statics files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "mapdata/settings_store.h"
#include "support/cli_run.h"
#include "support/statics_fixture.h"

namespace morvane {
namespace {

using test::EntryBytes;
using test::FirstMap;
using test::ReadBytes;
using test::RecordBytes;
using test::RunCli;
using test::StaticsBuilder;
using test::TempDir;
using Bytes = std::vector<uint8_t>;

const StaticRecord A{0x0001, 1, 2, 3, 0};
const StaticRecord B{0x0E5E, 3, 7, -5, 0x0102};
const StaticRecord C{0x1000, 9, 0, 0, 4}; // CellX beyond the block, kept as stored

// Builds the argument text naming the first map's pair inside the temporary folder.
std::string Inputs(const TempDir& dir) {
    return "--index " + dir.File("Staidx0.mul") + " --data " + dir.File("Statics0.mul");
}

Bytes FileBytes(const TempDir& dir, const std::string& name) {
    return ReadBytes(dir.File(name));
}

// Index entries are 12 bytes, so block 3's entry is bytes 36 to 47.
Bytes Entry(const Bytes& index, uint32_t block) {
    return Bytes(index.begin() + block * 12, index.begin() + block * 12 + 12);
}

// Ranges out of order, a gap, a shared range, non-zero Extra, the three kinds
// of empty entry.
StaticsBuilder MessyPair() {
    StaticsBuilder messy;
    // C is appended first and A, B after the two junk bytes, so early is 9 (7 + 2). The list test
    // prints that value as Dataposition 9.
    uint32_t late = messy.AppendRecords({C});
    messy.AppendData({0xEE, 0xEE});
    uint32_t early = messy.AppendRecords({A, B});
    // Block 95945 covers A and B with a non-zero Extra, and block 3 covers C. Block 4 shares A's
    // range. Blocks 5, 6 and 7 are the three kinds of empty entry: no offset, zero length, and no
    // length.
    messy.Entry(95945, early, 14, 0x01020304)
        .Entry(3, late, 7, 9)
        .Entry(4, early, 7)
        .Entry(5, NoValue, 7)
        .Entry(6, 50, 0)
        .Entry(7, 0, NoValue);
    return messy;
}

TEST(CliCompact, WritesTheCompactedPairAndIsStableOnItsOwnOutput) {
    TempDir dir;
    MessyPair().WriteFiles(dir.File("Staidx0.mul"), dir.File("Statics0.mul"));
    auto run = RunCli(dir, "compact " + Inputs(dir) + " --out-index " + dir.File("o.idx") +
                               " --out-data " + dir.File("o.mul"));
    ASSERT_EQ(run.Status, 0) << run.Err;
    Bytes index = FileBytes(dir, "o.idx");
    Bytes data = FileBytes(dir, "o.mul");
    ASSERT_EQ(index.size(), FirstMap.IndexFileSize());
    Bytes expected;
    // The compacted data follows block order (3, 4, 95945). A's range is copied once for each
    // block that uses it, the junk gap is dropped, and every Extra becomes 0.
    for (const StaticRecord& record : {C, A, A, B}) // blocks 3, 4, 95945
        for (uint8_t byte : RecordBytes(record))
            expected.push_back(byte);
    EXPECT_EQ(data, expected);
    EXPECT_EQ(Entry(index, 3), EntryBytes(0, 7, 0));
    EXPECT_EQ(Entry(index, 4), EntryBytes(7, 7, 0));
    EXPECT_EQ(Entry(index, 95945), EntryBytes(14, 14, 0));
    // All three kinds of empty entry, and the never-set block 8, come out as NoValue, NoValue, 0.
    for (uint32_t block : {5u, 6u, 7u, 8u})
        EXPECT_EQ(Entry(index, block), EntryBytes(NoValue, NoValue, 0)) << block;

    // In place, on its own output: byte-identical.
    std::filesystem::copy_file(dir.File("o.idx"), dir.File("Staidx0.mul"),
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(dir.File("o.mul"), dir.File("Statics0.mul"),
                               std::filesystem::copy_options::overwrite_existing);
    // Compacting a file that is already compacted must change no byte.
    ASSERT_EQ(RunCli(dir, "compact " + Inputs(dir)).Status, 0);
    EXPECT_EQ(FileBytes(dir, "Staidx0.mul"), index);
    EXPECT_EQ(FileBytes(dir, "Statics0.mul"), data);
}

TEST(CliCompact, RefusesAShortIndexAndWritesNothing) {
    TempDir dir;
    StaticsBuilder pair = MessyPair();
    // Dropping one 12-byte entry leaves 4718592 - 12 = 4718580 bytes; the error must name both
    // sizes.
    pair.Index.resize(FirstMap.IndexFileSize() - 12);
    pair.WriteFiles(dir.File("Staidx0.mul"), dir.File("Statics0.mul"));
    Bytes before = FileBytes(dir, "Staidx0.mul");
    auto run = RunCli(dir, "compact " + Inputs(dir));
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("4718580"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("4718592"), std::string::npos) << run.Err;
    EXPECT_EQ(FileBytes(dir, "Staidx0.mul"), before);

    // With separate outputs, a refused input creates neither output file.
    run = RunCli(dir, "compact " + Inputs(dir) + " --out-index " + dir.File("o.idx") +
                          " --out-data " + dir.File("o.mul"));
    EXPECT_EQ(run.Status, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.File("o.idx")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("o.mul")));
}

TEST(CliCompact, ASaveThatCannotWriteOneFileReplacesNeither) {
    TempDir dir;
    MessyPair().WriteFiles(dir.File("Staidx0.mul"), dir.File("Statics0.mul"));
    test::WriteText(dir.File("o.idx"), "old index");
    // The data output's folder does not exist, so opening it fails. The index output, which could
    // have been written, must keep its old text.
    auto run = RunCli(dir, "compact " + Inputs(dir) + " --out-index " + dir.File("o.idx") +
                               " --out-data " + dir.File("missing/o.mul"));
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "morvane-cli: Cannot open file " + dir.File("missing/o.mul") +
                           ": No such file or directory\n");
    EXPECT_EQ(test::ReadText(dir.File("o.idx")), "old index");
}

TEST(CliInfo, CountsItemsAndFailsOnOutOfBoundsEntries) {
    TempDir dir;
    MessyPair().WriteFiles(dir.File("Staidx0.mul"), dir.File("Statics0.mul"));
    auto run = RunCli(dir, "info " + Inputs(dir));
    EXPECT_EQ(run.Status, 0) << run.Err;
    // The pair has three blocks with items (3, 4 and 95945) and 1 + 1 + 2 = 4 items, counting A
    // once in each block that shares it.
    EXPECT_NE(run.Out.find("blocks with items: 3\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("items: 4\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("out-of-bounds entries: 0\n"), std::string::npos) << run.Out;

    StaticsBuilder broken = MessyPair();
    // The data is 23 bytes long. Entry 10 runs past the end, and entry 11 is 5 bytes, not a whole
    // record; both count as out of bounds and make info exit 1.
    broken.Entry(10, 20, 70).Entry(11, 0, 5);
    broken.WriteFiles(dir.File("Staidx0.mul"), dir.File("Statics0.mul"));
    run = RunCli(dir, "info " + Inputs(dir));
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Out.find("out-of-bounds entries: 2\n"), std::string::npos) << run.Out;
    EXPECT_FALSE(run.Err.empty());
}

TEST(CliList, PrintsTheSearchLinesAndOneTabSeparatedLinePerItem) {
    TempDir dir;
    MessyPair().WriteFiles(dir.File("Staidx0.mul"), dir.File("Statics0.mul"));
    // Cell 1496,1613 lies in block (1496/8)*512 + 1613/8 = 187*512 + 201 = 95945, whose base is
    // 1496,1608. A at cell 1,2 prints as 1497,1610. The printed ID is the stored ID plus 16384,
    // and the Color column is the record's last field (0x0102 = 258).
    auto run = RunCli(dir, "list " + Inputs(dir) + " 1496 1613");
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "Analysing.............\n"
                       "BlockNumber : 95945\n"
                       "Dataposition : 9\n"
                       "Datasize : 14\n"
                       "ID\tX\tY\tZ\tColor\n"
                       "16385\t1497\t1610\t3\t0\n"
                       "20062\t1499\t1615\t-5\t258\n"
                       "2 Items found\n");

    // 0,40 is block 0*512 + 5. Its NoValue offset prints as 4294967295, and its length of 7 is
    // printed although the block has no items.
    run = RunCli(dir, "list " + Inputs(dir) + " 0 40"); // block 5, an empty entry
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, "Analysing.............\nBlockNumber : 5\nDataposition : 4294967295\n"
                       "Datasize : 7\nThere are no static items in this area\n");

    // The X range of the map's cells ends at 6143, so 6144 is outside it; this is a failed command
    // (status 1), not a usage error.
    run = RunCli(dir, "list " + Inputs(dir) + " 6144 0");
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Out.find("outside the map"), std::string::npos) << run.Out;
}

TEST(CliUsage, BadArgumentsAreUsageErrors) {
    TempDir dir;
    MessyPair().WriteFiles(dir.File("Staidx0.mul"), dir.File("Statics0.mul"));
    // The cases are: no command, an unknown command, hex, a fraction, 2^31 (one past the int32
    // range), a missing coordinate, a missing --data, and --out-index without --out-data.
    const std::string cases[] = {
        "",
        "frobnicate",
        "list " + Inputs(dir) + " 0x10 5",
        "list " + Inputs(dir) + " 1.5 5",
        "list " + Inputs(dir) + " 2147483648 5",
        "list " + Inputs(dir) + " 5",
        "list --index " + dir.File("Staidx0.mul") + " 1 2",
        "compact " + Inputs(dir) + " --out-index " + dir.File("o.idx"),
    };
    for (const std::string& arguments : cases) {
        auto run = RunCli(dir, arguments);
        EXPECT_EQ(run.Status, 2) << arguments << "\n" << run.Err;
        EXPECT_FALSE(run.Err.empty()) << arguments;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("o.idx")));
    // -- ends the options, so -8 parses as a number. It is valid syntax for a cell outside the
    // map, so the status is 1, not 2.
    EXPECT_EQ(RunCli(dir, "list " + Inputs(dir) + " -- -8 5").Status, 1) << "negative is a number";
    EXPECT_EQ(RunCli(dir, "--help").Status, 0);
}

TEST(CliSample, WritesAValidMapAndSettingsNamingIt) {
    TempDir dir;
    auto run = RunCli(dir, "sample " + dir.File("demo"));
    ASSERT_EQ(run.Status, 0) << run.Err;
    // Sample writes a settings file into its folder, and the file's Files section names the pair
    // it wrote.
    TDaten settings(dir.File("demo"));
    std::string index = settings.ReadString("Files", "OStaidx0", "");
    std::string data = settings.ReadString("Files", "OStatics0", "");
    EXPECT_EQ(index, dir.File("demo/Staidx0.mul"));
    run = RunCli(dir, "info --index " + index + " --data " + data);
    EXPECT_EQ(run.Status, 0) << run.Err;
    // Several thousand items, and a crowded block where the editor starts.
    StaticsStore store;
    store.Load(index, data);
    size_t items = 0;
    for (uint32_t block = 0; block < FirstMap.BlockCount(); ++block)
        items += store.RecordCount(block);
    EXPECT_GT(items, 2000u);
    // The start position stored by sample must point into a block with more than 100 items.
    int32_t x = settings.ReadInteger("Custom", "YPos", -1);
    int32_t y = settings.ReadInteger("Custom", "XPos", -1);
    EXPECT_GT(
        store.RecordCount(FirstMap.BlockNumber(static_cast<uint32_t>(x), static_cast<uint32_t>(y))),
        100u);
}

// Files that are no statics or filter files end the command at once with the
// reason: a FIFO used to block every command forever, a huge file to be read
// whole. The statics files are left as they were.
TEST(CliHostileFiles, AreRefusedAtOnceWithTheReason) {
    TempDir dir;
    StaticsBuilder pair;
    pair.Block(1, {A});
    pair.WriteFiles(dir.File("Staidx0.mul"), dir.File("Statics0.mul"));
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // (1 << 20) + 1 = 1048577 bytes, one more than the 1 MiB a filter file may have.
    test::WriteText(dir.File("big.txt"), std::string((1 << 20) + 1, '\n'));
    std::ofstream(dir.File("2g.idx")).close();
    // Truncating to 2 << 30 = 2147483648 bytes gives a large sparse index without writing its
    // contents.
    ASSERT_EQ(::truncate(dir.File("2g.idx").c_str(), off_t{2} << 30), 0);
    struct Case {
        const char* name;
        std::string arguments;
        std::string reason;
    } cases[] = {
        {"FIFO as index", "info --index " + fifo + " --data " + dir.File("Statics0.mul"),
         fifo + ": not a regular file"},
        {"FIFO as data", "info --index " + dir.File("Staidx0.mul") + " --data " + fifo,
         fifo + ": not a regular file"},
        {"FIFO as filter file", "remove " + Inputs(dir) + " --filter " + fifo,
         fifo + ": not a regular file"},
        {"filter file over 1 MiB", "remove " + Inputs(dir) + " --filter " + dir.File("big.txt"),
         "big.txt: it has 1048577 bytes, more than the 1048576 it may have"},
        {"2 GiB index",
         "info --index " + dir.File("2g.idx") + " --data " + dir.File("Statics0.mul"),
         "2147483648"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = RunCli(dir, c.arguments, 60);
        EXPECT_EQ(run.Status, 1) << run.Err;
        EXPECT_NE(run.Err.find(c.reason), std::string::npos) << run.Err;
    }
    // None of the refused commands touched the pair.
    EXPECT_EQ(ReadBytes(dir.File("Staidx0.mul")), Bytes(pair.Index.begin(), pair.Index.end()));
    EXPECT_EQ(ReadBytes(dir.File("Statics0.mul")), Bytes(pair.Data.begin(), pair.Data.end()));
}

} // namespace
} // namespace morvane
