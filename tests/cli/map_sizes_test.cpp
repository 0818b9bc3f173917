// Every morvane-cli statics command on each map size of the game client and
// on a custom size, and the refusals of sizes that fit no map.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "mapdata/map_geometry.h"
#include "mapdata/settings_store.h"
#include "mapdata/statics_store.h"
#include "support/cli_run.h"
#include "support/statics_fixture.h"
#include "support/temp_dir.h"

namespace morvane {
namespace {

using test::ReadBytes;
using test::RunCli;
using test::StaticsBuilder;
using test::TempDir;

// IndexName's letter case and digit are part of what is tested: a name with a map number picks the
// map, and a name without one relies on MapOptions.
struct MapCase {
    const char* Name;
    MapGeometry Map;
    std::string IndexName;
    std::string MapOptions; // what the command line adds to say which map
};

// Map 5's index, under a name with no number, is told apart from map 3's only by --map, since both
// sizes give a 983040-byte index, as the refusal test states.
const MapCase MapCases[] = {
    {"map 0, older clients", {6144, 4096, 0}, "Staidx0.mul", ""},
    {"map 1, newer clients", {7168, 4096, 1}, "staidx1.mul", ""},
    {"map 2", {2304, 1600, 2}, "staidx2.mul", ""},
    {"map 3", {2560, 2048, 3}, "STAIDX3.MUL", ""},
    {"map 4", {1448, 1448, 4}, "staidx4.mul", ""},
    {"map 5 by --map", {1280, 4096, 5}, "index.mul", " --map 5"},
    {"custom size", {72, 40, 0}, "custom.idx", " --map-size 72 40"},
};

std::string Text(uint32_t value) {
    return std::to_string(value);
}

TEST(CliOnEveryMapSize, EachCommandFollowsTheMap) {
    for (const MapCase& c : MapCases) {
        SCOPED_TRACE(c.Name);
        const MapGeometry& map = c.Map;
        // The block with the highest number holds the far corner cell.
        const uint32_t last = map.BlockCount() - 1;
        const std::string farX = Text(map.Width - 1);
        const std::string farY = Text(map.Height - 1);
        TempDir dir;
        const std::string index = dir.File(c.IndexName);
        const std::string data = dir.File("statics.mul");
        // Graphic 1 at (0, 0), graphic 4 at the far corner.
        StaticsBuilder statics(map);
        // Block 0 holds graphic 1 at cell (0, 0); the last block holds graphic 4 at offsets 7, 7
        // with Z 3, which is cell (Width - 1, Height - 1).
        statics.Block(0, {{1, 0, 0, 0, 0}}).Block(last, {{4, 7, 7, 3, 0}});
        statics.WriteFiles(index, data);
        const std::string inputs = "--index " + index + " --data " + data + c.MapOptions;

        auto run = RunCli(dir, "info " + inputs);
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_NE(run.Out.find("map: " + MapDescription(map) + "\n"), std::string::npos) << run.Out;
        EXPECT_NE(run.Out.find("items: 2\n"), std::string::npos) << run.Out;

        run = RunCli(dir, "list " + inputs + " " + farX + " " + farY);
        EXPECT_EQ(run.Status, 0) << run.Err;
        // The corner item is listed with graphic 16388, the same value the remove filter names
        // below.
        EXPECT_NE(run.Out.find("BlockNumber : " + Text(last) + "\n"), std::string::npos) << run.Out;
        EXPECT_NE(run.Out.find("16388\t" + farX + "\t" + farY + "\t3\t0\n"), std::string::npos)
            << run.Out;
        // An X equal to Width is one past the last cell, so list fails with status 1 and names the
        // bounds.
        run = RunCli(dir, "list " + inputs + " " + Text(map.Width) + " 0");
        EXPECT_EQ(run.Status, 1);
        EXPECT_NE(run.Out.find("outside the map (" + MapBoundsText(map) + ")"), std::string::npos)
            << run.Out;

        // The whole map by bounds far past it; the map's number as a fourth P value.
        run = RunCli(dir, "export " + inputs + " --area 0 99999 0 99999 --unix --out " +
                              dir.File("all.scp"));
        EXPECT_EQ(run.Status, 0) << run.Err;
        // The map number is written as a fourth P value only when it is not 0.
        const std::string mapValue = map.MapNumber == 0 ? "" : "," + Text(map.MapNumber);
        const std::string script = test::ReadText(dir.File("all.scp"));
        EXPECT_NE(script.find("\nP=0,0,0" + mapValue + "\n"), std::string::npos) << script;
        EXPECT_NE(script.find("\nP=" + farX + "," + farY + ",3" + mapValue + "\n"),
                  std::string::npos)
            << script;

        // The last block by an area running past the far edges.
        const std::string out =
            " --out-index " + dir.File("o.idx") + " --out-data " + dir.File("o.mul");
        // The area covers the last block and runs past the far edges; block 0 keeps its item while
        // the last block loses its own.
        run = RunCli(dir, "clean " + inputs + " --area " + Text(map.Width - 8) + " -1 " +
                              Text(map.Height - 8) + " 99999" + out);
        EXPECT_EQ(run.Status, 0) << run.Err;
        StaticsStore cleaned;
        // The output is loaded with the map given explicitly, since the name o.idx says no map.
        cleaned.Load(dir.File("o.idx"), dir.File("o.mul"), {map.MapNumber, map.Width, map.Height});
        EXPECT_EQ(cleaned.RecordCount(0), 1u);
        EXPECT_EQ(cleaned.RecordCount(last), 0u);

        test::WriteText(dir.File("filter.txt"), "16388\n");
        // Removing 16388 drops the corner item: the index keeps the map's full size and the data
        // holds only graphic 1's record.
        run = RunCli(dir, "remove " + inputs + " --filter " + dir.File("filter.txt") + out);
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(ReadBytes(dir.File("o.idx")).size(), map.IndexFileSize());
        EXPECT_EQ(ReadBytes(dir.File("o.mul")), test::RecordBytes({1, 0, 0, 0, 0}));

        // compact with no output options rewrites the input pair; the 14 bytes are the two input
        // items at 7 bytes each.
        run = RunCli(dir, "compact " + inputs);
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(ReadBytes(index).size(), map.IndexFileSize());
        EXPECT_EQ(ReadBytes(data).size(), 14u);
    }
}

// Each case is refused: status 1 for a file that fits no map and 2 for a bad option value; the
// 0xFF index and the "7 bytes" data must be left unchanged.
TEST(CliOnEveryMapSize, RefusesWhatFitsNoMapAndWritesNothing) {
    const struct {
        const char* Name;
        uint64_t IndexSize;
        std::string IndexName;
        std::string Options;
        int Status;
        std::string Message;
    } cases[] = {
        {"the size of maps 3 and 5 with no number", 983040, "index.mul", "", 1,
         "is 983040 bytes long, the size of both map 3 (2560 x 2048) and map 5 (1280 x 4096), "
         "and its name has no map number; give --map 3 or --map 5, or --map-size W H, to say "
         "which\n"},
        {"the size of maps 3 and 5 as map 2", 983040, "staidx3.mul", " --map 2", 1,
         "and the map number is 2; give --map 3 or --map 5"},
        {"a size no map has", 4718592 + 12, "Staidx0.mul", "", 1,
         "is 4718604 bytes long; a statics index file is one of 4718592, 5505024, 691200, "
         "983040, 393132 bytes long, or give --map-size W H for a map of another size\n"},
        {"a custom size not of whole blocks", 691200, "staidx2.mul", " --map-size 2300 1600", 1,
         "--map-size gives 2300 x 1600 cells; the width and the height must be positive "
         "multiples of 8\n"},
        {"a custom size that is not the file's", 691200, "staidx2.mul", " --map-size 1600 1600", 1,
         "is 691200 bytes long, but a map of 1600 x 1600 cells (--map-size) has an index of "
         "480000 bytes\n"},
        {"a custom size of 0", 691200, "staidx2.mul", " --map-size 0 1600", 2,
         "--map-size: the width and the height are positive multiples of 8, not 0\n"},
        {"a negative map number", 691200, "staidx2.mul", " --map -2", 2,
         "--map: the map number is 0 or more, not -2\n"},
        {"one size value", 691200, "staidx2.mul", " --map-size 2304", 2, "--map-size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        const std::string index = dir.File(c.IndexName);
        const std::string data = dir.File("statics.mul");
        // The index is filled to the exact size under test, whatever the data file holds.
        test::WriteBytes(index, std::vector<uint8_t>(c.IndexSize, 0xFF));
        test::WriteText(data, "7 bytes");
        const auto run = RunCli(dir, "compact --index " + index + " --data " + data + c.Options);
        EXPECT_EQ(run.Status, c.Status);
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
        EXPECT_EQ(ReadBytes(index), std::vector<uint8_t>(c.IndexSize, 0xFF));
        EXPECT_EQ(test::ReadText(data), "7 bytes");
    }
}

// For each map number the sample writes a staidxN.mul and staticsN.mul pair sized to that map,
// plus settings that point at them.
TEST(CliSample, WritesEachGameClientMapAtItsSize) {
    TempDir dir;
    for (uint32_t number = 0; number <= 5; ++number) {
        SCOPED_TRACE(number);
        const std::string folder = dir.File("map" + Text(number));
        auto run = RunCli(dir, "sample " + folder + " --map " + Text(number));
        ASSERT_EQ(run.Status, 0) << run.Err;
        const MapGeometry map = GameClientMap(number).value();
        const std::string index = folder + "/staidx" + Text(number) + ".mul";
        const std::string data = folder + "/statics" + Text(number) + ".mul";
        EXPECT_EQ(ReadBytes(index).size(), map.IndexFileSize());
        TDaten settings(folder);
        // The settings name the written pair under the OStaidx0 and OStatics0 entries whatever the
        // map number.
        EXPECT_EQ(settings.ReadString("Files", "OStaidx0", ""), index);
        EXPECT_EQ(settings.ReadString("Files", "OStatics0", ""), data);

        // The name says which map: no --map needed, even for the shared size of 3 and 5.
        run = RunCli(dir, "info --index " + index + " --data " + data);
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_NE(run.Out.find("map: " + MapDescription(map)), std::string::npos) << run.Out;
        StaticsStore store;
        store.Load(index, data);
        const uint32_t x = static_cast<uint32_t>(settings.ReadInteger("Custom", "YPos", -1));
        const uint32_t y = static_cast<uint32_t>(settings.ReadInteger("Custom", "XPos", -1));
        ASSERT_TRUE(map.IsInside(x, y)) << x << "," << y;
        EXPECT_GT(store.RecordCount(map.BlockNumber(x, y)), 100u) << "the crowded block";
    }
    // Map 0's pair holds what the plain sample writes.
    ASSERT_EQ(RunCli(dir, "sample " + dir.File("plain")).Status, 0);
    EXPECT_EQ(ReadBytes(dir.File("map0/staidx0.mul")), ReadBytes(dir.File("plain/Staidx0.mul")));
    EXPECT_EQ(ReadBytes(dir.File("map0/statics0.mul")), ReadBytes(dir.File("plain/Statics0.mul")));

    // Map 6 is refused as an option value with status 2, before any folder is made.
    const auto run = RunCli(dir, "sample " + dir.File("map6") + " --map 6");
    EXPECT_EQ(run.Status, 2);
    EXPECT_FALSE(std::filesystem::exists(dir.File("map6")));
}

} // namespace
} // namespace morvane
