// Which map an index file is: its size, its name, and what the user says; and
// the block addressing on maps of every shape.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mapdata/file_error.h"
#include "mapdata/map_geometry.h"
#include "mapdata/map_settings.h"
#include "support/temp_dir.h"

namespace morvane {
namespace {

using Source = MapChoice::Source;

// One row of the resolve table: the index file's path and byte size, what the user chose, and
// either the geometry expected or the pieces the refusal must hold. An empty Error means the case
// must resolve; any piece listed means it must throw.
struct ResolveCase {
    const char* Name;
    std::string IndexPath;
    uint64_t IndexSize;
    MapChoice Choice;
    // The map expected, or (when Error is set) the pieces the refusal must hold.
    MapGeometry Expected;
    std::vector<std::string> Error;
};

// Each block takes 12 bytes of index, as the custom cases show: 16 x 24 cells is 2 x 3 blocks, so
// 2 * 3 * 12 = 72 bytes. 6144 x 4096 is 768 x 512 blocks, so 393216 * 12 = 4718592. Maps 3 and 5
// both come to 81920 blocks (320 x 256 and 160 x 512), so 983040 bytes alone cannot choose between
// them, and the name or the choice must decide.
const ResolveCase ResolveCases[] = {
    {"first map, older clients", "/maps/Staidx0.mul", 4718592, {}, {6144, 4096, 0}, {}},
    {"map 1, newer clients", "staidx1.mul", 5505024, {}, {7168, 4096, 1}, {}},
    {"map 2", "staidx2.mul", 691200, {}, {2304, 1600, 2}, {}},
    {"map 3 by its name in any case", "/x/STAIDX3.MUL", 983040, {}, {2560, 2048, 3}, {}},
    {"map 4", "StaIdx4.mul", 393132, {}, {1448, 1448, 4}, {}},
    {"map 5 by its name", "staidx5.mul", 983040, {}, {1280, 4096, 5}, {}},
    {"no number in the name is map 0", "index.bin", 5505024, {}, {7168, 4096, 0}, {}},
    {"--map 3 on the shared size", "index.bin", 983040, {3u, {}, {}}, {2560, 2048, 3}, {}},
    {"--map 5 over the name's 3", "staidx3.mul", 983040, {5u, {}, {}}, {1280, 4096, 5}, {}},
    {"a known size under another number keeps its size",
     "staidx7.mul",
     691200,
     {},
     {2304, 1600, 7},
     {}},
    {"custom size", "custom.mul", 2 * 3 * 12, {{}, 16u, 24u}, {16, 24, 0}, {}},
    {"custom size of one block, map 9", "x", 12, {9u, 8u, 8u}, {8, 8, 9}, {}},
    {"custom size over a known file size",
     "staidx2.mul",
     691200,
     {{}, 1600u, 2304u},
     {1600, 2304, 2},
     {}},
    {"shared size without a number",
     "index.bin",
     983040,
     {},
     {},
     {"index.bin is 983040 bytes long", "map 3 (2560 x 2048)", "map 5 (1280 x 4096)",
      "its name has no map number", "give --map 3 or --map 5, or --map-size W H"}},
    {"shared size as map 0",
     "staidx0.mul",
     983040,
     {},
     {},
     {"staidx0.mul is 983040 bytes long", "the map number is 0", "--map"}},
    {"shared size as map 4 on the command line",
     "staidx3.mul",
     983040,
     {4u, {}, {}},
     {},
     {"the map number is 4", "--map-size"}},
    {"shared size from the settings file",
     "a.mul",
     983040,
     {{}, {}, {}, Source::SettingsFile},
     {},
     {"set \"MapNumber\" to 3 or 5, or \"MapWidth\" and \"MapHeight\", in section [Files]"}},
    {"a size no map has",
     "/maps/staidx0.mul",
     4718580,
     {},
     {},
     {"/maps/staidx0.mul is 4718580 bytes long",
      "one of 4718592, 5505024, 691200, 983040, 393132 bytes long", "give --map-size W H"}},
    {"an empty index", "s.mul", 0, {}, {}, {"s.mul is 0 bytes long"}},
    {"a size no map has, editor",
     "s.mul",
     24,
     {{}, {}, {}, Source::SettingsFile},
     {},
     {"s.mul is 24 bytes long", "set \"MapWidth\" and \"MapHeight\" in section [Files]"}},
    {"custom size not matching the file",
     "c.mul",
     691200,
     {{}, 2304u, 1608u},
     {},
     {"c.mul is 691200 bytes long", "a map of 2304 x 1608 cells (--map-size)",
      "an index of 694656 bytes"}},
    {"custom width not whole blocks",
     "c.mul",
     691200,
     {{}, 2300u, 1600u},
     {},
     {"--map-size gives 2300 x 1600 cells", "positive multiples of 8"}},
    {"custom height 0", "c.mul", 0, {{}, 8u, 0u}, {}, {"8 x 0 cells", "positive multiples of 8"}},
    {"only a width in the settings file",
     "c.mul",
     691200,
     {{}, 2304u, {}, Source::SettingsFile},
     {},
     {"\"MapWidth\" and \"MapHeight\" in section [Files]", "give both the width and the height"}},
};

// Every row runs in one test; SCOPED_TRACE tags each failure with the row's name.
TEST(ResolveMapGeometry, TakesNumberAndSizeFromChoiceNameAndFileSize) {
    for (const ResolveCase& c : ResolveCases) {
        SCOPED_TRACE(c.Name);
        if (c.Error.empty()) {
            const MapGeometry map = ResolveMapGeometry(c.IndexPath, c.IndexSize, c.Choice);
            EXPECT_EQ(map, c.Expected) << map.Width << " x " << map.Height << " #" << map.MapNumber;
            // The geometry must also give back the exact byte size it came from, so each expected
            // map has to fit its file: 2304 x 1600 is 288 x 200 blocks, and 57600 * 12 = 691200.
            EXPECT_EQ(map.IndexFileSize(), c.IndexSize);
            continue;
        }
        // A refusal must be a FileError. Every listed piece must occur somewhere in its message,
        // in any order.
        try {
            ResolveMapGeometry(c.IndexPath, c.IndexSize, c.Choice);
            // Reached only when no exception was thrown.
            ADD_FAILURE() << "accepted";
        } catch (const FileError& error) {
            const std::string message = error.what();
            for (const std::string& piece : c.Error)
                EXPECT_NE(message.find(piece), std::string::npos)
                    << message << "\nlacks: " << piece;
        }
    }
}

// The name must be "staidx" in any case, then digits, then ".mul" at the very end of the last path
// part. A prefix, a trailing ".bak", a letter after the digits, a folder so named, and a
// seven-digit number all give no number.
TEST(MapNumberInFileName, ReadsTheDigitsBetweenStaidxAndMul) {
    const struct {
        const char* Path;
        std::optional<uint32_t> Number;
    } cases[] = {
        {"staidx3.mul", 3u},  {"/a/b/StaIdx12.MUL", 12u}, {"Staidx0.mul", 0u},
        {"staidx.mul", {}},   {"staidx3.mul.bak", {}},    {"mystaidx3.mul", {}},
        {"staidx3a.mul", {}}, {"/staidx4.mul/x", {}},     {"staidx1234567.mul", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MapNumberInFileName(c.Path), c.Number) << c.Path;
}

// Map 1 defaults to 6144 x 4096 here. The resolve table still takes a 5505024-byte staidx1.mul as
// 7168 x 4096, so the file size overrides this default. Map 6 has no default at all.
TEST(GameClientMap, GivesEachFileNumbersSize) {
    EXPECT_EQ(GameClientMap(0), (MapGeometry{6144, 4096, 0}));
    EXPECT_EQ(GameClientMap(1), (MapGeometry{6144, 4096, 1}));
    EXPECT_EQ(GameClientMap(3), (MapGeometry{2560, 2048, 3}));
    EXPECT_EQ(GameClientMap(5), (MapGeometry{1280, 4096, 5}));
    EXPECT_EQ(GameClientMap(6), std::nullopt);
}

// Blocks are 8 x 8 cells, numbered down each column first: block = (x / 8) * (height / 8) + y / 8.
// For example, on 6144 x 4096 at 1496,1613: 187 * 512 + 201 = 95945. On 1448 x 1448 at the far
// corner: 180 * 181 + 180 = 32760.
TEST(MapGeometry, AddressesBlocksColumnByColumnUpToTheFarCorners) {
    const struct {
        MapGeometry Map;
        uint32_t X, Y, Block;
    } cases[] = {
        {{6144, 4096}, 0, 0, 0},
        {{6144, 4096}, 7, 7, 0},
        {{6144, 4096}, 8, 0, 512},
        {{6144, 4096}, 0, 8, 1},
        {{6144, 4096}, 1496, 1613, 95945},
        {{6144, 4096}, 6143, 4095, 393215},
        {{2304, 1600, 2}, 2303, 1599, 57599},
        {{2304, 1600, 2}, 8, 0, 200},
        {{1280, 4096, 5}, 1279, 0, 159 * 512},
        {{1280, 4096, 5}, 0, 4095, 511},
        {{1280, 4096, 5}, 1279, 4095, 81919},
        {{1448, 1448, 4}, 1447, 1447, 32760},
        {{7168, 4096, 1}, 7167, 4095, 458751},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(MapDescription(c.Map) + " at " + std::to_string(c.X) + "," +
                     std::to_string(c.Y));
        // Every listed cell must lie inside its map, including each far corner.
        EXPECT_TRUE(c.Map.IsInside(c.X, c.Y));
        EXPECT_EQ(c.Map.BlockNumber(c.X, c.Y), c.Block);
        // BlockColumnOf and BlockRowOf must invert BlockNumber, giving back the block's column and
        // row.
        EXPECT_EQ(c.Map.BlockColumnOf(c.Block), c.X / 8);
        EXPECT_EQ(c.Map.BlockRowOf(c.Block), c.Y / 8);
        // The far corners give the highest block numbers, so this checks BlockCount against each
        // map's last block.
        EXPECT_LT(c.Block, c.Map.BlockCount());
    }
    const MapGeometry tall{1280, 4096, 5};
    // The first column and the first row past the edge are both outside. A -1 cast to unsigned
    // becomes the largest uint32_t and must not wrap back inside.
    EXPECT_FALSE(tall.IsInside(1280, 0));
    EXPECT_FALSE(tall.IsInside(0, 4096));
    EXPECT_FALSE(tall.IsInside(static_cast<uint32_t>(-1), 0));
    // The bounds are inclusive, so they end at width - 1 and height - 1.
    EXPECT_EQ(MapBoundsText(MapGeometry{2304, 1600, 2}), "X 0 to 2303, Y 0 to 1599");
    EXPECT_EQ(MapDescription(MapGeometry{2304, 1600, 2}),
              "map 2 (2304 x 1600 cells, 57600 blocks)");
}

TEST(MapChoiceFromSettings, ReadsOnlyTheKeysThatAreSet) {
    // A fresh empty folder gives a settings store with no keys set.
    test::TempDir dir;
    TDaten settings(dir.Path().string());
    MapChoice none = MapChoiceFromSettings(settings);
    // With nothing written, all three values stay unset, yet the choice is still marked as coming
    // from the settings file.
    EXPECT_FALSE(none.MapNumber || none.Width || none.Height);
    EXPECT_EQ(none.From, MapChoice::Source::SettingsFile);

    settings.WriteString("Files", "MapNumber", "5");
    // An empty MapWidth must leave Width unset rather than be taken as a number.
    settings.WriteString("Files", "MapWidth", "");
    settings.WriteString("Files", "MapHeight", "4096");
    MapChoice some = MapChoiceFromSettings(settings);
    EXPECT_EQ(some.MapNumber, 5u);
    EXPECT_EQ(some.Width, std::nullopt) << "an empty value says nothing";
    EXPECT_EQ(some.Height, 4096u);

    // A negative number, a word and a fraction are each refused. The message must name the key,
    // its section and the offending value, quoted exactly.
    for (const char* bad : {"-8", "wide", "12.5"}) {
        settings.WriteString("Files", "MapWidth", bad);
        try {
            MapChoiceFromSettings(settings);
            ADD_FAILURE() << bad << " accepted";
        } catch (const FileError& error) {
            EXPECT_EQ(std::string(error.what()),
                      std::string("\"MapWidth\" in section [Files] of the settings file is \"") +
                          bad + "\"; it must be a whole number of 0 or more");
        }
    }
}

} // namespace
} // namespace morvane
