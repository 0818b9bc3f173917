// morvane-cli export --format, import and move, run as the built program:
// the round trip through a script gives back the compacted files byte for
// byte, and refused imports and moves leave the files as they were.

#include <gtest/gtest.h>

#include <string>

#include "support/cli_run.h"
#include "support/statics_fixture.h"
#include "support/temp_dir.h"

namespace morvane {
namespace {

using test::FirstMap;
using test::Item;
using test::ReadBytes;
using test::RunCli;
using test::StaticsBuilder;
using test::TempDir;
using test::WriteText;

// Ranges out of order with a gap, two blocks on one range, a ragged Length,
// items on the map's corners.
StaticsBuilder MessyMap() {
    // The 7 items are 2 in the last block, 2 in block 0, one shared record seen by two blocks, and
    // one whole record in the 10-byte range. 7 is the count the round trip imports.
    StaticsBuilder map;
    // Three bytes sit ahead of every record, so no range starts at offset 0.
    map.AppendData({1, 2, 3});
    map.Block(FirstMap.BlockCount() - 1, {Item(1, 7, 7, -128, 0xFFFF), Item(2, 0, 0, 127)});
    map.Block(0, {Item(3, 0, 0), Item(4, 7, 0, -1, 0x481)});
    const uint32_t shared = map.AppendRecords({Item(5, 3, 3, 10)});
    // Both entries point at the same 7-byte range, one record, so two blocks list the same item.
    map.Entry(FirstMap.BlockNumber(100, 200), shared, 7);
    map.Entry(FirstMap.BlockNumber(108, 200), shared, 7);
    const uint32_t ragged = map.AppendRecords({Item(7, 1, 2), Item(8, 2, 1)});
    // Length 10 covers one whole 7-byte record and 3 bytes of the next.
    map.Entry(FirstMap.BlockNumber(3000, 2000), ragged, 10);
    return map;
}

// Dir is declared first because Index and Data are built from it in declaration order. Moving it
// below them would call File on a TempDir not yet constructed.
struct Files {
    TempDir Dir;
    std::string Index = Dir.File("staidx0.mul");
    std::string Data = Dir.File("statics0.mul");
    std::string Inputs() const { return "--index " + Index + " --data " + Data; }
};

// For each format, compact writes the reference files. Exporting the whole map with --erase and
// importing the script into the original files must give back those files byte for byte.
TEST(ScriptCommands, RoundTripGivesBackTheCompactedFilesInBothFormats) {
    for (const char* format : {"sphere", "wsc"}) {
        Files files;
        MessyMap().WriteFiles(files.Index, files.Data);
        const std::string compactIndex = files.Dir.File("c.idx");
        const std::string compactData = files.Dir.File("c.mul");
        ASSERT_EQ(RunCli(files.Dir, "compact " + files.Inputs() + " --out-index " + compactIndex +
                                        " --out-data " + compactData)
                      .Status,
                  0);
        const std::string script = files.Dir.File("cut.txt");
        auto run = RunCli(files.Dir, "export " + files.Inputs() + " --area 0 6143 0 4095 --out " +
                                         script + " --format " + format + " --erase --unix");
        ASSERT_EQ(run.Status, 0) << run.Err;
        // The script's first line must be a WSC section header ending in a bare LF exactly when
        // the format is wsc.
        EXPECT_EQ(test::ReadText(script).starts_with("SECTION WORLDITEM 1\n"),
                  std::string(format) == "wsc");
        run = RunCli(files.Dir, "import " + files.Inputs() + " --script " + script);
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_NE(run.Out.find("Imported 7 items from " + script), std::string::npos) << run.Out;
        EXPECT_EQ(ReadBytes(files.Index), ReadBytes(compactIndex)) << format;
        EXPECT_EQ(ReadBytes(files.Data), ReadBytes(compactData)) << format;
    }
}

TEST(ScriptCommands, ImportErrorsLeaveTheFilesAndSkipBadImportsTheRest) {
    Files files;
    const StaticsBuilder map = MessyMap();
    map.WriteFiles(files.Index, files.Data);
    const std::string script = files.Dir.File("bad.scp");
    WriteText(script, "[WORLDITEM 01]\nP=1,1\n[WORLDITEM 02]\nP=7000,1\n[WORLDITEM 03]\nP=2\n");
    auto run = RunCli(files.Dir, "import " + files.Inputs() + " --script " + script);
    // Status 1 and both files unchanged: any error refuses the whole import.
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find(script + ":3: item at X 7000, Y 1 lies outside the map"),
              std::string::npos)
        << run.Err;
    EXPECT_NE(run.Err.find(script + ":6: position \"P=2\" has no Y"), std::string::npos);
    EXPECT_NE(run.Err.find("refused: 2 errors; nothing was changed"), std::string::npos);
    EXPECT_EQ(ReadBytes(files.Index), std::vector<uint8_t>(map.Index.begin(), map.Index.end()));
    EXPECT_EQ(ReadBytes(files.Data), std::vector<uint8_t>(map.Data.begin(), map.Data.end()));

    // With --skip-bad, the good item goes in and the bad ones are still reported on stderr. The
    // exit status becomes 0.
    run = RunCli(files.Dir, "import " + files.Inputs() + " --script " + script + " --skip-bad");
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Err.find(script + ":3:"), std::string::npos) << "the rest are reported";
    EXPECT_NE(
        run.Out.find("Imported 1 item from " + script + " (Sphere); skipped 2 items with errors"),
        std::string::npos)
        << run.Out;
    run = RunCli(files.Dir, "list " + files.Inputs() + " 1 1");
    EXPECT_NE(run.Out.find("\n16385\t1\t1\t0\t0\n"), std::string::npos) << run.Out;

    run = RunCli(files.Dir, "import " + files.Inputs() + " --script " + files.Dir.File("no.scp"));
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("Cannot open file"), std::string::npos) << run.Err;
}

// Block 0 holds 2 items, at X 0 and X 7.
TEST(ScriptCommands, MoveAndCopyOrRefuse) {
    Files files;
    const StaticsBuilder map = MessyMap();
    map.WriteFiles(files.Index, files.Data);
    // Block 0 holds X 0 and 7: moving its corner to 6140 puts X 7 at 6147.
    auto run = RunCli(files.Dir, "move " + files.Inputs() + " --area 0 7 0 7 --to 6140 0");
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("move refused: of the area's 2 items, 1 would land outside the map"),
              std::string::npos)
        << run.Err;
    // The refusal names a direction and a corner that would fit. The data file keeps its bytes.
    EXPECT_NE(run.Err.find("LEFT from 0 to 6136"), std::string::npos) << run.Err;
    EXPECT_EQ(ReadBytes(files.Data), std::vector<uint8_t>(map.Data.begin(), map.Data.end()));

    // The corner 0,0 moves to 6136,8 and Z drops by 5. The item at (7,0,-1) with colour 0x481
    // lands at (6143,8,-6), listed with colour 1153. The item at (0,0,0) lands at (6136,8,-5).
    run = RunCli(files.Dir, "move " + files.Inputs() + " --area 0 7 0 7 --to 6136 8 --dz -5");
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "moved 2 items\n");
    run = RunCli(files.Dir, "list " + files.Inputs() + " 6143 8");
    EXPECT_NE(run.Out.find("\n16388\t6143\t8\t-6\t1153\n"), std::string::npos) << run.Out;
    run = RunCli(files.Dir, "list " + files.Inputs() + " 0 0");
    EXPECT_EQ(run.Out.find("\n16387\t"), std::string::npos) << "moved away: " << run.Out;

    // --copy writes the items at the new corner and keeps the originals. 6143,8 still lists its
    // item, and 0,0 gets the other item back at Z -5.
    run = RunCli(files.Dir, "move " + files.Inputs() + " --area 6136 6143 8 15 --to 0 0 --copy");
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "copied 2 items\n");
    run = RunCli(files.Dir, "list " + files.Inputs() + " 6143 8");
    EXPECT_NE(run.Out.find("\n16388\t6143\t8\t-6\t1153\n"), std::string::npos) << run.Out;
    run = RunCli(files.Dir, "list " + files.Inputs() + " 0 0");
    EXPECT_NE(run.Out.find("\n16387\t0\t0\t-5\t0\n"), std::string::npos) << run.Out;
}

// Status 2 marks usage errors: an unknown format, move with no --to or with a single --to value, a
// --dz in hex, and import without --script.
TEST(ScriptCommands, UsageErrors) {
    Files files;
    MessyMap().WriteFiles(files.Index, files.Data);
    const std::string usages[] = {
        "export " + files.Inputs() + " --area 0 1 0 1 --out x.scp --format xml",
        "move " + files.Inputs() + " --area 0 1 0 1",
        "move " + files.Inputs() + " --area 0 1 0 1 --to 5",
        "move " + files.Inputs() + " --area 0 1 0 1 --to 5 5 --dz 0x10",
        "import " + files.Inputs(),
    };
    for (const std::string& usage : usages)
        EXPECT_EQ(RunCli(files.Dir, usage).Status, 2) << usage;
}

} // namespace
} // namespace morvane
