// morvane-cli writing a statics pair safely: killed at any system call of a
// save, two writers at once, the same file named twice, a sample over a map.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>
#include <unistd.h>

#include "mapdata/pair_lock.h"
#include "mapdata/statics_format.h"
#include "mapdata/statics_store.h"
#include "support/cli_run.h"
#include "support/statics_fixture.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::RunCli;
using test::TempDir;
using Bytes = std::vector<uint8_t>;

// A and B are the records WriteSmallMap lays out; the offsets written there assume each record
// takes 7 bytes on disk, so the byte arithmetic below depends on that size.
const StaticRecord A{0x0001, 1, 2, 3, 0};
const StaticRecord B{0x0E5E, 3, 7, -5, 0x0102};

// Map 4 (1448 x 1448 cells, 181 x 181 blocks): the smallest map of the game
// client, so that a test can save it many times. Block 7 holds A and B, block
// 100 holds B, and two junk bytes lie between them: compacting drops them.
void WriteSmallMap(const std::string& index, const std::string& data) {
    // 181 * 181 = 32761 blocks, and every block gets one index entry of IndexEntrySize bytes.
    constexpr uint32_t Blocks = 181 * 181;
    Bytes entries(size_t{Blocks} * IndexEntrySize);
    // Every entry starts with NoValue as both its offset and its length, so every block except 7
    // and 100 reads as empty.
    for (uint32_t block = 0; block < Blocks; ++block) {
        StoreU32(entries.data() + block * IndexEntrySize, NoValue);
        StoreU32(entries.data() + block * IndexEntrySize + 4, NoValue);
    }
    Bytes records;
    for (const StaticRecord& record : {A, B, B}) {
        const std::vector<uint8_t> bytes = test::RecordBytes(record);
        records.insert(records.end(), bytes.begin(), bytes.end());
        // After A and the first B the buffer holds 14 bytes, and the two junk bytes go in here.
        // The second B therefore starts at byte 16, which is the offset that block 100 names.
        if (records.size() == 14)
            records.insert(records.end(), {0xEE, 0xEE});
    }
    // Block 7 covers offset 0 for 14 bytes, which is A and the first B.
    StoreU32(entries.data() + 7 * IndexEntrySize, 0);
    StoreU32(entries.data() + 7 * IndexEntrySize + 4, 14);
    // Block 100 covers offset 16 for 7 bytes, which is the second B. Bytes 14 and 15 belong to no
    // block, so a compact must produce different data.
    StoreU32(entries.data() + 100 * IndexEntrySize, 16);
    StoreU32(entries.data() + 100 * IndexEntrySize + 4, 7);
    test::WriteBytes(index, entries);
    test::WriteBytes(data, records);
}

// Lists only the direct entries of a folder, by file name. Tests compare the set taken before a
// run with the set taken after it to find leftover files.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Each instance owns a fresh temporary folder holding a newly written pair. Members initialise in
// declaration order, so Dir exists before Index and Data call Dir.File. The constructor body then
// writes the files.
struct SmallMapDir {
    TempDir Dir;
    std::string Index = Dir.File("staidx4.mul");
    std::string Data = Dir.File("statics4.mul");
    std::string Inputs = " --index " + Index + " --data " + Data;
    SmallMapDir() { WriteSmallMap(Index, Data); }
};

// std::system returns the shell's status, which is 0 only when strace could be started and
// reported its version.
bool HaveStrace() {
    return std::system("strace -V >/dev/null 2>&1") == 0;
}

TEST(CliCrash, AKillAtAnySystemCallOfACompactLeavesTheOldPairOrTheNewAndNoDebris) {
    if (!HaveStrace())
        GTEST_SKIP() << "strace is not installed (scripts/install-deps.sh installs it)";
    // The old and the new pair, as a clean run writes them.
    SmallMapDir reference;
    // A reference run records the pair before compacting (old) and after it (new). These are the
    // only two outcomes a killed save may leave.
    const Bytes oldIndex = ReadBytes(reference.Index), oldData = ReadBytes(reference.Data);
    ASSERT_EQ(RunCli(reference.Dir, "compact" + reference.Inputs).Status, 0);
    const Bytes newIndex = ReadBytes(reference.Index), newData = ReadBytes(reference.Data);
    // If compact left the data unchanged, the mixed-pair check below could not tell the old pair
    // from the new.
    ASSERT_NE(oldData, newData);

    const auto start = std::chrono::steady_clock::now();
    int kills = 0;
    for (const char* call :
         {"write", "fsync", "rename", "link", "unlink", "ftruncate", "fchmod", "fchown"}) {
        // when selects the nth call of this kind. It rises until a run finishes without being
        // killed, so each occurrence of the call during one compact is hit once.
        for (int when = 1;; ++when) {
            // Each round starts from a fresh map, because a killed run may have left the previous
            // folder half-saved.
            SmallMapDir map;
            const std::set<std::string> before = Names(map.Dir.Path());
            // -f follows child processes, -qq and -o /dev/null keep the trace quiet, and
            // inject=call:signal=KILL:when=N kills the process at its Nth such call.
            const std::string strace = "strace -f -qq -o /dev/null -e inject=" + std::string(call) +
                                       ":signal=KILL:when=" + std::to_string(when) + " ";
            // RunCli puts the program first: a harmless --help, then the traced run.
            const auto run = RunCli(map.Dir, "--help >/dev/null; " + strace + MORVANE_CLI +
                                                 " compact" + map.Inputs);
            // A shell reports a death by signal as 128 plus the signal number, so a SIGKILL (9)
            // gives 137.
            const bool killed = run.Status == 128 + SIGKILL;
            // Any status other than the kill or a success means the program failed on its own.
            ASSERT_TRUE(killed || run.Status == 0) << call << " " << when << ": " << run.Err;
            // The next command finishes or undoes the save, and says so.
            const auto next = RunCli(map.Dir, "compact" + map.Inputs + " --out-index " +
                                                  map.Dir.File("copy.idx") + " --out-data " +
                                                  map.Dir.File("copy.mul"));
            ASSERT_EQ(next.Status, 0) << call << " " << when << ": " << next.Err;
            // Whatever the next command finished or undid, the pair must equal the old reference
            // pair or the new one as a whole.
            const Bytes index = ReadBytes(map.Index), data = ReadBytes(map.Data);
            EXPECT_TRUE((index == oldIndex && data == oldData) ||
                        (index == newIndex && data == newData))
                << "a mixed pair after killing " << call << " " << when;
            // Removes the next command's outputs and RunCli's capture files, so that only debris
            // left by the killed save can make the folder differ from before.
            for (const char* name : {"copy.idx", "copy.mul", "cli-stdout.txt", "cli-stderr.txt"})
                fs::remove(map.Dir.File(name));
            EXPECT_EQ(Names(map.Dir.Path()), before)
                << "debris after killing " << call << " " << when << "; " << next.Err;
            // A run that was not killed means when has passed the last call of this kind, so the
            // loop moves on to the next system call.
            if (!killed)
                break;
            ++kills;
        }
    }
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start)
            .count();
    std::cout << kills << " kills in " << seconds << " s\n";
    // More than 15 kills in all shows that injection actually reached the program; with no kills
    // the test would pass while proving nothing.
    EXPECT_GT(kills, 15);
}

// While this test process holds the exclusive lock, compact with --wait 0 must fail with status 1
// and name this process's id as the holder.
TEST(CliLock, ASecondWriterWaitsThenNamesTheHolder) {
    SmallMapDir map;
    {
        // The braces limit the lock's lifetime, so it is released at the closing brace.
        PairLock held(map.Index, LockMode::Exclusive);
        const auto run = RunCli(map.Dir, "compact" + map.Inputs + " --wait 0");
        EXPECT_EQ(run.Status, 1);
        EXPECT_NE(run.Err.find("in use by process " + std::to_string(::getpid())),
                  std::string::npos)
            << run.Err;
    }
}

// A reader of the pair (another export, the editor's Load) holds it shared:
// an export that only reads runs beside it, one that erases waits for it.
TEST(CliLock, AnExportWithoutEraseOnlyReadsThePair) {
    SmallMapDir map;
    // The shared lock is held for the whole test, standing in for a reader such as the editor.
    PairLock reader(map.Index, LockMode::Shared);
    const std::string exportArea =
        "export" + map.Inputs + " --area 0 6143 0 4095 --wait 0 --out " + map.Dir.File("a.scp");
    // A plain export only reads, so it runs beside the shared lock. Adding --erase needs the pair
    // for writing and fails at once because of --wait 0.
    const auto plain = RunCli(map.Dir, exportArea);
    EXPECT_EQ(plain.Status, 0) << plain.Err;
    const auto erasing = RunCli(map.Dir, exportArea + " --erase");
    EXPECT_EQ(erasing.Status, 1);
    EXPECT_NE(erasing.Err.find("are in use by"), std::string::npos) << erasing.Err;
}

// Two towns of the sample map, in whole blocks: X1 X2 Y1 Y2.
constexpr uint32_t FirstTown[] = {1448, 1543, 1568, 1663};
constexpr uint32_t SecondTown[] = {2496, 2575, 488, 551};

// Loads the first map's pair from a folder written by the sample command.
StaticsStore ItemsOf(const std::string& folder) {
    StaticsStore store;
    store.Load(folder + "/Staidx0.mul", folder + "/Statics0.mul");
    return store;
}

// Steps 8 cells at a time, once per block. For example, FirstTown's X range 1448..1543 gives 12
// columns (1448 to 1536), and its Y range gives 12 rows, so 144 blocks are counted.
size_t ItemsIn(const StaticsStore& store, const uint32_t (&area)[4]) {
    size_t items = 0;
    for (uint32_t x = area[0]; x <= area[1]; x += 8)
        for (uint32_t y = area[2]; y <= area[3]; y += 8)
            items += store.RecordCount(store.Geometry().BlockNumber(x, y));
    return items;
}

TEST(CliLock, TwoWritersAtOnceBothLand) {
    // Two clean-ups of different towns of the sample map at the same time:
    // the second waits for the first and reads what it wrote.
    TempDir dir;
    ASSERT_EQ(RunCli(dir, "sample " + dir.File("demo")).Status, 0);
    const StaticsStore before = ItemsOf(dir.File("demo"));
    // Both towns must start non-empty, or the zero counts checked at the end would prove nothing.
    ASSERT_GT(ItemsIn(before, FirstTown), 0u);
    ASSERT_GT(ItemsIn(before, SecondTown), 0u);
    const std::string inputs =
        " --index " + dir.File("demo/Staidx0.mul") + " --data " + dir.File("demo/Statics0.mul");
    // A slow machine may take longer than the default wait for one clean-up.
    const auto run =
        RunCli(dir, "clean" + inputs + " --wait 600 --area 1448 1543 1568 1663 & " + MORVANE_CLI +
                        " clean" + inputs + " --wait 600 --area 2496 2575 488 551 & wait");
    EXPECT_EQ(run.Status, 0) << run.Err;
    const StaticsStore after = ItemsOf(dir.File("demo"));
    // Zero items in both towns means the second writer loaded the pair after the first had saved.
    // Had it loaded earlier, its save would have brought back the first town's items.
    EXPECT_EQ(ItemsIn(after, FirstTown), 0u) << "the first writer's edit was lost";
    EXPECT_EQ(ItemsIn(after, SecondTown), 0u) << "the second writer's edit was lost";
    // Besides the sample's six files, nothing is left in the folder after the two saves.
    EXPECT_EQ(Names(dir.File("demo")),
              (std::set<std::string>{"Staidx0.mul", "Statics0.mul", "Artidx.mul", "Art.mul",
                                     "radarcol.mul", "tarvo.ini"}));
}

// Each case names one file twice by some route. Every case must exit with status 2, report "name
// the same file", and leave the pair and the output o untouched.
TEST(CliPaths, TheSameFileTwiceIsAUsageErrorAndTouchesNothing) {
    SmallMapDir map;
    // The symlink lets the second case reach the data file under another name.
    fs::create_symlink(map.Data, map.Dir.File("data-link"));
    const std::string script = " --area 0 100 0 100 --out ";
    struct Case {
        const char* name;
        std::string arguments;
    } cases[] = {
        {"index and data", "compact --index " + map.Data + " --data " + map.Data},
        {"through a link", "compact --index " + map.Data + " --data " + map.Dir.File("data-link")},
        {"both outputs", "compact" + map.Inputs + " --out-index " + map.Dir.File("o") +
                             " --out-data " + map.Dir.File("o")},
        {"index output on the data",
         "compact" + map.Inputs + " --out-index " + map.Data + " --out-data " + map.Dir.File("o")},
        {"script over the data", "export" + map.Inputs + script + map.Data},
        {"script over an output", "export" + map.Inputs + script + map.Dir.File("o") +
                                      " --erase --out-index " + map.Dir.File("i") + " --out-data " +
                                      map.Dir.File("o")},
    };
    const Bytes index = ReadBytes(map.Index), data = ReadBytes(map.Data);
    for (const Case& c : cases) {
        const auto run = RunCli(map.Dir, c.arguments);
        EXPECT_EQ(run.Status, 2) << c.name << ": " << run.Err;
        EXPECT_NE(run.Err.find("name the same file"), std::string::npos) << c.name << run.Err;
        EXPECT_EQ(ReadBytes(map.Index), index) << c.name;
        EXPECT_EQ(ReadBytes(map.Data), data) << c.name;
        // Several cases name o as an output, so its absence shows the check runs before anything
        // is written.
        EXPECT_FALSE(fs::exists(map.Dir.File("o"))) << c.name;
    }
}

// Files ending in .morvane-new and .morvane-old beside the pair are what an interrupted save
// leaves. The next compact removes both and reports them in one stderr line.
TEST(CliPaths, ACommandTellsWhatItDidAboutAnInterruptedSave) {
    SmallMapDir map;
    test::WriteText(map.Index + ".morvane-new", "half a file");
    test::WriteText(map.Data + ".morvane-old", "an old version");
    const auto run = RunCli(map.Dir, "compact" + map.Inputs);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, "morvane-cli: Removed leftovers of an interrupted save: " + map.Index +
                           ".morvane-new, " + map.Data + ".morvane-old\n");
    // Only the pair and RunCli's two capture files remain afterwards.
    EXPECT_EQ(Names(map.Dir.Path()), (std::set<std::string>{"staidx4.mul", "statics4.mul",
                                                            "cli-stdout.txt", "cli-stderr.txt"}));
}

// The sample command must not overwrite a folder whose Statics0.mul holds other content. Without
// --force it exits 2 and names the flag; with --force it writes the sample.
TEST(CliSample, RefusesAFolderHoldingAMapUnlessForced) {
    TempDir dir;
    ASSERT_EQ(RunCli(dir, "sample " + dir.File("demo")).Status, 0);
    test::WriteText(dir.File("demo/Statics0.mul"), "the user's own work");
    auto run = RunCli(dir, "sample " + dir.File("demo"));
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Err.find("--force"), std::string::npos) << run.Err;
    EXPECT_EQ(test::ReadText(dir.File("demo/Statics0.mul")), "the user's own work");
    run = RunCli(dir, "sample " + dir.File("demo") + " --force");
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(test::ReadText(dir.File("demo/Statics0.mul")), "the user's own work");
}

} // namespace
} // namespace morvane
