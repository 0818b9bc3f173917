// Importing scripts into the statics: items appended to their blocks in script
// order, the checks against the loaded map, refusal as a whole, --skip-bad and
// --skip-duplicates, and the round trip export → clean → import in both formats.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "areatools/area_erase.h"
#include "areatools/area_export.h"
#include "areatools/script_import.h"
#include "areatools/script_reader.h"
#include "mapdata/file_error.h"
#include "support/statics_fixture.h"
#include "support/temp_dir.h"

namespace morvane {
namespace {

using test::AllRecords;
using test::FirstMap;
using test::Item;
using test::Records;
using test::StaticsBuilder;
using test::TempDir;
using test::WriteText;

// Passes a fixed script name. Default options set neither SkipBad nor SkipDuplicates, so any error
// refuses.
ImportReport Import(StaticsStore& store, const std::string& text, ImportOptions options = {}) {
    return ImportScript(store, text, options, "test.scp");
}

// Graphics 0x0a to 0x0e are 10 to 14. Block 0 keeps its record first, then gets the script's items
// in script order. (6143,4095) lands at 7,7 in the last block and (9,0) at 1,0 in the block
// holding X 9. P=6,7,0,0 goes in because its fourth value matches the loaded map.
TEST(ImportScript, AppendsInScriptOrderAfterTheBlocksRecords) {
    StaticsStore store = StaticsBuilder().Block(0, {Item(7, 1, 1)}).Store();
    const ImportReport report = Import(store, "[WORLDITEM 0a]\nP=2,3,251\n"
                                              "[WORLDITEM 0b]\nCOLOR=0481\nP=6143,4095,-5\n"
                                              "[WORLDITEM 0c]\nP=0,0,255\n"
                                              "[WORLDITEM 0d]\nP=6,7,0,0\n"
                                              "[WORLDITEM 0e]\nP=9,0,127\n");
    EXPECT_FALSE(report.Refused);
    EXPECT_EQ(report.Added, 5u);
    EXPECT_EQ(report.Format, ScriptFormat::Sphere);
    // Z 251 and -5 are the same byte; 255 is -1.
    EXPECT_EQ(Records(store, 0), (std::vector<StaticRecord>{Item(7, 1, 1), Item(10, 2, 3, -5),
                                                            Item(12, 0, 0, -1), Item(13, 6, 7)}));
    EXPECT_EQ(Records(store, FirstMap.BlockCount() - 1),
              (std::vector<StaticRecord>{Item(11, 7, 7, -5, 0x481)}));
    EXPECT_EQ(Records(store, FirstMap.BlockNumber(9, 0)),
              (std::vector<StaticRecord>{Item(14, 1, 0, 127)}));
    // The summary names the format that was detected.
    EXPECT_EQ(ImportSummary("a.scp", report), "Imported 5 items from a.scp (Sphere)");
}

// The name passed ends in .scp, but the text is read as WSC: the format follows the content, not
// the name.
TEST(ImportScript, WscItemsGoWhereTheySay) {
    StaticsStore store = StaticsBuilder().Store();
    const ImportReport report =
        Import(store, "SECTION WORLDITEM 1\n{\nID 3645\nX 1500\nY 1620\nZ -128\nCOLOR 0x481\n}\n");
    EXPECT_EQ(report.Format, ScriptFormat::Wsc);
    // ID is decimal and COLOR here takes a 0x hex value. 1500 = 187 * 8 + 4 and 1620 = 202 * 8 +
    // 4, so the item sits at 4,4 in its block.
    EXPECT_EQ(Records(store, FirstMap.BlockNumber(1500, 1620)),
              (std::vector<StaticRecord>{Item(3645, 4, 4, -128, 0x481)}));
}

// Z values from -128 to 255 pass, so 256 and -129 are errors. A header holding a name where hex
// belongs is an error, and so is X 4294967295, the kind of value a shifted export can write.
TEST(ImportScript, ErrorsRefuseTheWholeImportAndNameTheirLines) {
    const StaticsBuilder map = StaticsBuilder().Block(5, {Item(1, 0, 0)});
    const std::string script = "[WORLDITEM 01]\nP=1,1,0\n"           // good
                               "[WORLDITEM 02]\nP=6144,0,0\n"        // line 3: X outside
                               "[WORLDITEM 03]\nP=0,4096\n"          // line 5: Y outside
                               "[WORLDITEM 04]\nP=-1,0\n"            // line 7: negative X
                               "[WORLDITEM 05]\nP=1,1,256\n"         // line 9: Z too high
                               "[WORLDITEM 06]\nP=1,1,-129\n"        // line 11: Z too low
                               "[WORLDITEM i_x]\nP=1,1\n"            // line 13: a name
                               "[WORLDITEM 08]\nP=4294967295,1,0\n"; // line 15: a moved export
    StaticsStore store = map.Store();
    const ImportReport refused = Import(store, script);
    EXPECT_TRUE(refused.Refused);
    EXPECT_EQ(refused.Added, 0u);
    // A refused import leaves both images equal to the builder's bytes.
    EXPECT_TRUE(std::ranges::equal(store.IndexImage(), map.Index));
    EXPECT_TRUE(std::ranges::equal(store.DataImage(), map.Data));
    // One line per bad item, in file order. Each names the item's header line.
    const std::vector<std::string> lines = ImportErrorLines("s.scp", refused);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "s.scp:3: item at X 6144, Y 0 lies outside the map (X 0 to 6143, Y 0 to "
                        "4095)");
    EXPECT_EQ(lines[3].substr(0, 9), "s.scp:9: ");
    EXPECT_NE(lines[3].find("256"), std::string::npos);
    EXPECT_EQ(lines[5].substr(0, 10), "s.scp:13: ");
    EXPECT_NE(lines[6].find("4294967295"), std::string::npos);
    EXPECT_EQ(ImportSummary("s.scp", refused),
              "Import of s.scp refused: 7 errors; nothing was changed");

    // --skip-bad: the good item goes in, the others are reported.
    const ImportReport skipped = Import(store, script, {.SkipBad = true});
    EXPECT_FALSE(skipped.Refused);
    EXPECT_EQ(skipped.Added, 1u);
    // BadItems counts items and ErrorCount counts errors; here each bad item has exactly one
    // error.
    EXPECT_EQ(skipped.BadItems, 7u);
    EXPECT_EQ(skipped.ErrorCount, 7u);
    EXPECT_EQ(Records(store, 0), (std::vector<StaticRecord>{Item(1, 1, 1)}));
    EXPECT_EQ(ImportSummary("s.scp", skipped),
              "Imported 1 item from s.scp (Sphere); skipped 7 items with errors");
}

TEST(ImportScript, KeepsTheFirstTwentyErrorsAndCountsTheRest) {
    std::string script;
    for (int i = 0; i < 25; ++i)
        script += "[WORLDITEM 01]\nP=9999,0\n";
    StaticsStore store = StaticsBuilder().Store();
    const ImportReport report = Import(store, script);
    EXPECT_EQ(report.ErrorCount, 25u);
    const std::vector<std::string> lines = ImportErrorLines("big.scp", report);
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[19].substr(0, 11), "big.scp:39:");
    EXPECT_EQ(lines[20], "… and 5 more errors (25 in all)");
}

TEST(ImportScript, FollowsTheLoadedMapsSizeAndNumber) {
    // Width, height and map number, as the bounds 2303 and 1599 in the error below show.
    const MapGeometry ilshenar{2304, 1600, 2};
    StaticsStore store = StaticsBuilder(ilshenar).Store();
    ASSERT_EQ(store.Geometry(), ilshenar);
    // Items whose fourth value names map 0 or 1 are counted in OtherMap and never checked against
    // the bounds. A P with no fourth value means the loaded map, so P=2303,1599 goes to the last
    // block at 7,7.
    const ImportReport report = Import(store, "[WORLDITEM 01]\nP=1,1,0,2\n"
                                              "[WORLDITEM 02]\nP=2,2,0,0\n"
                                              "[WORLDITEM 03]\nP=9999,9999,0,1\n"
                                              "[WORLDITEM 04]\nP=2303,1599\n");
    EXPECT_FALSE(report.Refused) << "an item of another map is no error, wherever it stands";
    EXPECT_EQ(report.Added, 2u);
    EXPECT_EQ(report.OtherMap, 2u);
    EXPECT_EQ(Records(store, 0), (std::vector<StaticRecord>{Item(1, 1, 1)}));
    EXPECT_EQ(Records(store, ilshenar.BlockCount() - 1),
              (std::vector<StaticRecord>{Item(4, 7, 7)}));
    EXPECT_EQ(ImportSummary("m.scp", report),
              "Imported 2 items from m.scp (Sphere); skipped 2 of another map");

    // Inside the first map, outside this one.
    const ImportReport outside = Import(store, "[WORLDITEM 01]\nP=2304,0\n");
    EXPECT_TRUE(outside.Refused);
    EXPECT_EQ(ImportErrorLines("o.scp", outside),
              std::vector<std::string>{
                  "o.scp:1: item at X 2304, Y 0 lies outside the map (X 0 to 2303, Y 0 to 1599)"});
}

// A script item counts as a duplicate when every field equals a record already in the block or an
// item imported earlier in the same run. The fourth item matches the second script item, not
// anything stored.
TEST(ImportScript, SkipDuplicatesDropsItemsEqualInEveryField) {
    const StaticsBuilder map = StaticsBuilder().Block(0, {Item(1, 1, 1, 5, 2)});
    const std::string script = "[WORLDITEM 01]\nCOLOR=02\nP=1,1,5\n"  // as stored: dropped
                               "[WORLDITEM 01]\nCOLOR=03\nP=1,1,5\n"  // other colour: kept
                               "[WORLDITEM 01]\nCOLOR=02\nP=1,1,6\n"  // other Z: kept
                               "[WORLDITEM 01]\nCOLOR=03\nP=1,1,5\n"; // as the second: dropped
    StaticsStore store = map.Store();
    const ImportReport report = Import(store, script, {.SkipDuplicates = true});
    EXPECT_EQ(report.Added, 2u);
    EXPECT_EQ(report.Duplicates, 2u);
    EXPECT_EQ(
        Records(store, 0),
        (std::vector<StaticRecord>{Item(1, 1, 1, 5, 2), Item(1, 1, 1, 5, 3), Item(1, 1, 1, 6, 2)}));
    EXPECT_EQ(ImportSummary("d.scp", report),
              "Imported 2 items from d.scp (Sphere); skipped 2 duplicates");

    // A fresh store, so the first run's additions play no part.
    StaticsStore all = map.Store();
    EXPECT_EQ(Import(all, script).Added, 4u) << "without the option every item goes in";
}

// A map as years of editing leave it: ranges in any order with gaps, two
// blocks sharing one range, a range running past the data's end, a Length
// that is no multiple of 7, items on the map's edges, negative heights.
StaticsBuilder MessyMap() {
    // Whole records: 2 + 3 + 2 in each of two blocks + 1 + 1 + 1 = 12, the count the round trip
    // expects for both writing and erasing.
    StaticsBuilder map;
    map.AppendData({0xEE, 0xEE, 0xEE}); // a gap before the first range
    map.Block(FirstMap.BlockNumber(6143, 4095), {Item(1, 7, 7, -128, 0xFFFF), Item(2, 0, 0, 127)});
    // Block 0 holds Item 3 twice, so the round trip must keep equal records and their order.
    map.Block(0, {Item(3, 0, 0), Item(4, 7, 0, -1, 0x481), Item(3, 0, 0)});
    const uint32_t shared = map.AppendRecords({Item(5, 3, 3, 10), Item(6, 4, 4, -10)});
    map.Entry(FirstMap.BlockNumber(100, 200), shared, 14);
    map.Entry(FirstMap.BlockNumber(108, 200), shared, 14);
    const uint32_t ragged = map.AppendRecords({Item(7, 1, 2), Item(8, 2, 1)});
    map.Entry(FirstMap.BlockNumber(3000, 2000), ragged, 10); // one whole record
    map.Block(FirstMap.BlockNumber(0, 4095), {Item(9, 0, 7, 0, 1)});
    const uint32_t tail = map.AppendRecords({Item(10, 6, 6, 60)});
    // 70 bytes would be ten records, but the data ends after the one record appended at tail.
    map.Entry(FirstMap.BlockNumber(6143, 0), tail, 70); // runs past the end: one record inside
    map.Entry(FirstMap.BlockNumber(40, 40), 5, 0);      // empty
    return map;
}

// For every format and line ending: erase the whole map while exporting, import the script back,
// and each block must hold the same records in the same order.
TEST(ImportScript, RoundTripGivesBackEveryBlockInBothFormats) {
    const StaticsBuilder map = MessyMap();
    for (ScriptFormat format : {ScriptFormat::Sphere, ScriptFormat::Wsc}) {
        for (LineEnding ending : {LineEnding::CRLF, LineEnding::LF}) {
            TempDir dir;
            StaticsStore store = map.Store();
            const auto before = AllRecords(store);
            AreaExportOptions cut;
            // Covers every X and Y of the first map.
            cut.Area = AreaBounds::FromIntegers(0, 6143, 0, 4095);
            cut.Ending = ending;
            cut.Format = format;
            cut.Erase = true;
            const std::string path = dir.File("cut.txt");
            const AreaExportResult exported = ExportArea(store, path, cut);
            ASSERT_EQ(exported.Status, AreaExportStatus::Written);
            EXPECT_EQ(exported.Written, 12u);
            EXPECT_EQ(exported.Erased, 12u);
            const ImportReport report = ImportScriptFile(store, path, {});
            EXPECT_EQ(report.Format, format);
            EXPECT_EQ(report.Added, 12u);
            EXPECT_TRUE(AllRecords(store) == before)
                << (format == ScriptFormat::Wsc ? "WSC" : "Sphere");
        }
    }
}

TEST(ImportScript, RoundTripOfAMovedSphereExport) {
    StaticsStore store = MessyMap().Store();
    TempDir dir;
    AreaExportOptions moved;
    moved.Area = AreaBounds::FromIntegers(0, 7, 0, 7); // block 0
    // From corner 0,0 to corner 2001,1000, with Z lowered by 1.
    moved.Shift = PositionShift{0, 0, 2001, 1000, -1};
    const std::string path = dir.File("moved.scp");
    ASSERT_EQ(ExportArea(store, path, moved).Status, AreaExportStatus::Written);
    const ImportReport report = ImportScriptFile(store, path, {});
    // All three of block 0's records come back.
    EXPECT_EQ(report.Added, 3u);
    // The export writes Z unsigned: 0 - 1 = -1 and 255 - 1 = 254, the byte of -2.
    EXPECT_EQ(Records(store, FirstMap.BlockNumber(2001, 1000)),
              (std::vector<StaticRecord>{Item(3, 1, 0, -1), Item(3, 1, 0, -1)}));
    EXPECT_EQ(Records(store, FirstMap.BlockNumber(2008, 1000)),
              (std::vector<StaticRecord>{Item(4, 0, 0, -2, 0x481)}))
        << "X 2001 + 7 lands in the next block";
}

// Items one after another, one in nine outside the map (an error), every
// fourth in block 0 so that one block gets items from every piece.
std::string ManyItems(size_t count, const char* lineEnd) {
    std::string script;
    for (size_t i = 0; i < count; ++i) {
        const size_t x = i % 9 == 8 ? 7000 : i % 4 == 0 ? i % 8 : 8 + i;
        // The graphic digit and Z vary with i, so neighbouring records differ.
        script += "[WORLDITEM 0" + std::to_string(i % 10) + "]" + lineEnd + "SERIAL=04000000" +
                  lineEnd + "P=" + std::to_string(x) + ",1," + std::to_string(i % 100) + lineEnd +
                  lineEnd;
    }
    return script;
}

struct PiecesCase {
    const char* name;
    std::string script;
    size_t added;  // with SkipBad
    size_t errors; // all of them, kept or not
};

// Read by several threads, each a piece of the script, an import reports
// and does exactly what it does read by one: the same errors with the same
// lines in file order (the first twenty of them), the same counts, the same
// records appended in the same order.
TEST(ImportScript, ReadingInPiecesChangesNothing) {
    // The third case puts bracket text in comments and stray lines, indents one header and leaves
    // another unclosed, and adds a [COMMENT] section and an item of map 1. All of them must read
    // the same whichever piece they fall in.
    const PiecesCase cases[] = {
        {"errors in every piece, more than are kept, LF", ManyItems(60, "\n"), 54, 6},
        {"CR LF, more errors than are kept", ManyItems(200, "\r\n"), 178, 22},
        {"comments holding brackets, headers that are cut nowhere, another map",
         "// [WORLDITEM 09]\n[WORLDITEM 01]\n// a long comment [x]\n// [WORLDITEM 08]\nP=1,1\n"
         "  [WORLDITEM 02]\nP=2,2\n[WORLDITEM 03\nP=3,3\n// [\n[WORLDITEM 04]\nP=4,4,0,1\n"
         "[WORLDITEM 05]\n\n\n// [\n\nP=5,5\n[COMMENT]\nstray [\n[WORLDITEM 06]\nP=6,6,-3\n",
         4, 1},
        {"[EOF] in the first piece: the faults after it do not count",
         "[WORLDITEM 01]\nP=1,1\n[EOF]\n" + ManyItems(40, "\n"), 1, 0},
        {"the last item without a line end",
         "[WORLDITEM 01]\r\nP=1,1\r\n[WORLDITEM zz]\r\nP=2,2\r\n[WORLDITEM 03]\r\nP=3,3", 2, 1},
    };
    // A small map keeps the many comparisons quick.
    const StaticsBuilder small = StaticsBuilder({256, 64, 0}).Block(0, {Item(7, 1, 1)});
    for (const PiecesCase& c : cases) {
        for (bool skipBad : {false, true}) {
            StaticsStore one = small.Store();
            const ImportReport byOne =
                Import(one, c.script, {.SkipBad = skipBad, .ReadThreads = 1});
            // Without SkipBad any error refuses the import, so nothing is added.
            EXPECT_EQ(byOne.Added, skipBad || c.errors == 0 ? c.added : 0) << c.name;
            EXPECT_EQ(byOne.ErrorCount, c.errors) << c.name;
            for (unsigned threads : {2u, 3u, 4u, 7u}) {
                // Without this check the multi-thread runs could read a single piece and test
                // nothing.
                ASSERT_GT(SphereScriptPieces(c.script, threads).size(), 1u) << c.name;
                StaticsStore store = small.Store();
                const ImportReport report =
                    Import(store, c.script, {.SkipBad = skipBad, .ReadThreads = threads});
                const std::string name = std::string(c.name) + ", " + std::to_string(threads) +
                                         " threads" + (skipBad ? ", skipping bad items" : "");
                EXPECT_EQ(ImportErrorLines("p.scp", report), ImportErrorLines("p.scp", byOne))
                    << name;
                EXPECT_EQ(ImportSummary("p.scp", report), ImportSummary("p.scp", byOne)) << name;
                EXPECT_EQ(report.Added, byOne.Added) << name;
                EXPECT_EQ(report.BadItems, byOne.BadItems) << name;
                EXPECT_EQ(report.OtherMap, byOne.OtherMap) << name;
                EXPECT_TRUE(AllRecords(store) == AllRecords(one)) << name;
                // The undo text must match as well, not only the final records.
                EXPECT_EQ(store.UndoText(), one.UndoText()) << name;
            }
            // From a file a window at a time: windows that cut lines, sections
            // and line ends anywhere, and sections longer than a window.
            TempDir dir;
            WriteText(dir.File("test.scp"), c.script);
            // Window sizes run from one byte, which cuts every CR LF pair and every header, up to
            // 4096.
            for (size_t window : {1u, 16u, 50u, 4096u})
                for (unsigned threads : {1u, 3u}) {
                    StaticsStore store = small.Store();
                    const ImportReport report = ImportScriptFile(
                        store, dir.File("test.scp"),
                        {.SkipBad = skipBad, .ReadThreads = threads, .ReadWindow = window});
                    const std::string name = std::string(c.name) + ", windows of " +
                                             std::to_string(window) + ", " +
                                             std::to_string(threads) + " threads" +
                                             (skipBad ? ", skipping bad items" : "");
                    EXPECT_EQ(ImportErrorLines("p.scp", report), ImportErrorLines("p.scp", byOne))
                        << name;
                    EXPECT_EQ(ImportSummary("p.scp", report), ImportSummary("p.scp", byOne))
                        << name;
                    EXPECT_TRUE(AllRecords(store) == AllRecords(one)) << name;
                    EXPECT_EQ(store.UndoText(), one.UndoText()) << name;
                }
        }
    }
}

// A script whose first window shows no Sphere section is read whole: a WSC
// file, or one whose sections start after a long head of comments.
TEST(ImportScript, FirstWindowWithoutSectionsReadsTheFileWhole) {
    // None of the three scripts shows a Sphere header in its first 32 bytes. The WSC text has none
    // at all, the comment head runs past 200 bytes, and the third starts with 100 newlines.
    const std::string wsc = "SECTION WORLDITEM 1\n{\nID 5\nX 3\nY 4\nZ 0\n}\n\n"
                            "SECTION WORLDITEM 2\n{\nID 6\nX 11\nY 4\nZ -3\n}\n";
    const std::string commented = "// " + std::string(200, '-') + "\n\n[WORLDITEM 05]\nP=3,4\n" +
                                  "[WORLDITEM 06]\nP=11,4,-3\n";
    const std::string neither = std::string(100, '\n') + "hello\n[WORLDITEM 05]\nP=3,4\n";
    const StaticsBuilder small = StaticsBuilder({256, 64, 0});
    for (const std::string& script : {wsc, commented, neither}) {
        StaticsStore whole = small.Store();
        const ImportReport expected = Import(whole, script);
        TempDir dir;
        WriteText(dir.File("test.scp"), script);
        StaticsStore store = small.Store();
        const ImportReport report =
            ImportScriptFile(store, dir.File("test.scp"), {.ReadWindow = 32});
        // Reading in windows must give the same summary, errors and records as importing the text
        // whole.
        EXPECT_EQ(ImportSummary("p.scp", report), ImportSummary("p.scp", expected)) << script;
        EXPECT_EQ(ImportErrorLines("p.scp", report), ImportErrorLines("p.scp", expected)) << script;
        EXPECT_TRUE(AllRecords(store) == AllRecords(whole)) << script;
    }
}

TEST(ImportScript, FileThatCannotBeReadChangesNothing) {
    StaticsStore store = StaticsBuilder().Store();
    TempDir dir;
    // A missing file throws FileError rather than returning a report.
    EXPECT_THROW(ImportScriptFile(store, dir.File("missing.scp"), {}), FileError);
}

} // namespace
} // namespace morvane
