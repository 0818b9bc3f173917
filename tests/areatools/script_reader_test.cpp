// The script readers: items and their lines from Sphere scripts and WSC world
// files, the number rules of each, and the faults reported with their lines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "areatools/script_reader.h"
#include "support/indented_script.h"

namespace morvane {
namespace {

// What a reader reported, in order.
struct Recorder : ScriptSink {
    // Holds every item the reader accepted, in report order; rejected items never appear here,
    // only their header lines in RejectedLines.
    std::vector<ScriptItem> Items;
    std::vector<std::pair<size_t, std::string>> Errors;
    std::vector<size_t> RejectedLines;

    std::vector<std::string> Sequence; // every report in order, as "item 3", "error 4", …

    // Each override appends to its own list and to Sequence, so tests can check both what was
    // reported and how the three kinds of report interleave.
    void Item(const ScriptItem& item) override {
        Items.push_back(item);
        Sequence.push_back("item " + std::to_string(item.Line));
    }
    void Error(size_t line, std::string message) override {
        Errors.emplace_back(line, std::move(message));
        Sequence.push_back("error " + std::to_string(line));
    }
    void Rejected(size_t line) override {
        RejectedLines.push_back(line);
        Sequence.push_back("rejected " + std::to_string(line));
    }
};

// ReadScript handles both Sphere and WSC text, as the Sphere, WSC and format tests all go through
// this helper; the recorder comes back with all its lists filled.
Recorder Read(const std::string& text) {
    Recorder recorder;
    ReadScript(text, recorder);
    return recorder;
}

// An item as a comparable line: "line graphic x,y,z colour [map]".
std::string Shown(const ScriptItem& item) {
    std::string text = std::to_string(item.Line) + " " + std::to_string(item.Graphic) + " " +
                       std::to_string(item.X) + "," + std::to_string(item.Y) + "," +
                       std::to_string(item.Z) + " " + std::to_string(item.Color);
    // Map is set only by a fourth P value, as in the "map 1" case; an item with three or two
    // values shows no map part.
    if (item.Map)
        text += " map " + std::to_string(*item.Map);
    return text;
}

std::vector<std::string> ShownItems(const Recorder& recorder) {
    std::vector<std::string> shown;
    for (const ScriptItem& item : recorder.Items)
        shown.push_back(Shown(item));
    return shown;
}

// items holds the expected Shown strings, in the order the reader reports the items.
struct GoodCase {
    const char* name;
    std::string text;
    std::vector<std::string> items;
};

TEST(ScriptReader, SphereItems) {
    const GoodCase cases[] = {
        {"as the export writes it, CR LF",
         "[WORLDITEM 0e3d]\r\nSERIAL=04000000\r\nATTR=08010\r\nCOLOR=0481\r\nP=1500,1620,5\r\n\r\n"
         "[WORLDITEM 00]\r\nSERIAL=04000000\r\nATTR=08010\r\nP=0,0,251\r\n\r\n",
         {"1 3645 1500,1620,5 1153", "7 0 0,0,251 0"}},
        {"number rule: leading 0 is hexadecimal, others decimal",
         "[WORLDITEM 3645]\nCOLOR=1153\nP=1,2\n[worlditem 0ffff]\ncolor=021\np=3,4,-5\n",
         {"1 3645 1,2,0 1153", "4 65535 3,4,-5 33"}},
        {"ID overrides the section's graphic, also a name",
         "[WORLDITEM i_wall]\nID=010\nP=1,2,3\n[WORLDITEM 01]\nID=7\nP=1,2,3\n",
         {"1 16 1,2,3 0", "4 7 1,2,3 0"}},
        {"fourth P value, blanks, comments, other keys and sections",
         "// saved by a server\n[COMMENT notes]\nfree text here\n[WORLDCHAR c_man]\nP=9,9\n"
         "  [WORLDITEM 01]  \n  NAME = a wall \nTIMER=5\nP = 10 , 20 , 30 , 1\n// comment\n",
         {"6 1 10,20,30 0 map 1"}},
        {"[EOF] ends the script",
         "[WORLDITEM 01]\nP=1,1\n[EOF]\n[WORLDITEM zzz]\nbroken\n",
         {"1 1 1,1,0 0"}},
        {"byte order mark, last line without line end",
         "\xEF\xBB\xBF[WORLDITEM 02]\nP=5,6,7",
         {"1 2 5,6,7 0"}},
        {"no items at all", "\n// nothing\n\n", {}},
    };
    // Each case must give exactly its items and no error at all.
    for (const GoodCase& c : cases) {
        const Recorder read = Read(c.text);
        EXPECT_EQ(ShownItems(read), c.items) << c.name;
        // The streamed message is evaluated only when the expectation fails, that is when Errors
        // is non-empty, so front() is reached only with an element present.
        EXPECT_TRUE(read.Errors.empty()) << c.name << ": " << read.Errors.front().second;
    }
}

TEST(ScriptReader, WscItems) {
    const GoodCase cases[] = {
        {"as the export writes it",
         "SECTION WORLDITEM 1\r\n{\r\nSERIAL 1\r\nNAME #\r\nID 3645\r\nX 1500\r\nY 1620\r\n"
         "Z -5\r\nCOLOR 1153\r\nCONT -1\r\nTYPE 255\r\n}\r\n\r\n"
         "SECTION WORLDITEM 2\r\n{\r\nID 0\r\nX 0\r\nY 0\r\n}\r\n",
         {"1 3645 1500,1620,-5 1153", "14 0 0,0,0 0"}},
        {"0x hexadecimal, any letter case, '=' and tabs",
         "//WORLDFILE 1.0\nsection worlditem\n{\nid 0x0E3D\nx=0x10\n\tY\t20\nColour=0x481\n"
         "z = 255\n}\n",
         {"2 3645 16,20,255 1153"}},
        {"other sections are passed over, braces may be left out",
         "SECTION CHARACTER 1\n{\nID 400\nX 1\nY 1\n}\nSECTION WORLDITEM 9\nID 5\nX 7\nY 8\n"
         "SECTION WORLDITEM 10\nID 6\nX 9\nY 10\n",
         {"7 5 7,8,0 0", "11 6 9,10,0 0"}},
    };
    // Same check as for Sphere: exact items and an empty error list.
    for (const GoodCase& c : cases) {
        const Recorder read = Read(c.text);
        EXPECT_EQ(ShownItems(read), c.items) << c.name;
        EXPECT_TRUE(read.Errors.empty()) << c.name << ": " << read.Errors.front().second;
    }
}

// Leading comment lines, blanks and indentation are passed over before the format is decided;
// empty text counts as Sphere, and bytes that start neither format give no format.
TEST(ScriptReader, FormatComesFromTheContent) {
    EXPECT_EQ(DetectScriptFormat("// header\n\n[WORLDITEM 01]\n"), ScriptFormat::Sphere);
    EXPECT_EQ(DetectScriptFormat("  // header\r\nSECTION WORLDITEM 1\r\n"), ScriptFormat::Wsc);
    EXPECT_EQ(DetectScriptFormat(""), ScriptFormat::Sphere);
    EXPECT_EQ(DetectScriptFormat("\x89PNG\r\n"), std::nullopt);

    const Recorder neither = Read("// a note\nhello world\n[WORLDITEM 01]\nP=1,1\n");
    ASSERT_EQ(neither.Errors.size(), 1u);
    EXPECT_EQ(neither.Errors[0].first, 2u) << "the line that shows the file is no script";
    EXPECT_TRUE(neither.Items.empty());
}

// errorLines lists error lines in report order, firstMessagePart must occur in the first message,
// rejected lists the header lines of rejected items, and goodItems counts the items accepted.
struct FaultCase {
    const char* name;
    std::string text;
    std::vector<size_t> errorLines;
    const char* firstMessagePart;
    std::vector<size_t> rejected;
    size_t goodItems;
};

TEST(ScriptReader, FaultsWithTheirLines) {
    const FaultCase cases[] = {
        {"graphic as a name",
         "[WORLDITEM 01]\nP=1,1\n[WORLDITEM i_door]\nP=2,2\n",
         {3},
         "\"i_door\" is a name",
         {3},
         1},
        {"ID as a name", "[WORLDITEM 01]\nID=i_door\nP=2,2\n", {1}, "is a name", {1}, 0},
        {"missing position",
         "[WORLDITEM 01]\nCOLOR=0\n\n[WORLDITEM 02]\nP=1,1\n",
         {1},
         "no position",
         {1},
         1},
        {"missing graphic", "[WORLDITEM]\nP=1,1\n", {1}, "no graphic", {1}, 0},
        {"unreadable position on its own line",
         "[WORLDITEM 01]\nATTR=1\nP=1;2\n",
         {3},
         "cannot be read",
         {1},
         0},
        {"position with one value", "[WORLDITEM 01]\nP=12\n", {2}, "has no Y", {1}, 0},
        {"position with five values",
         "[WORLDITEM 01]\nP=1,2,3,0,9\n",
         {2},
         "cannot be read",
         {1},
         0},
        {"graphic beyond 16 bits",
         "[WORLDITEM 010000]\nP=1,1\n",
         {1},
         "not in 0 to 0xFFFF",
         {1},
         0},
        {"colour that is no number",
         "[WORLDITEM 01]\nCOLOR=0xyz\nP=1,1\n",
         {2},
         "cannot be read",
         {1},
         0},
        {"line without '=' in an item", "[WORLDITEM 01]\nP=1,1\njunk\n", {3}, "KEY=value", {1}, 0},
        {"header without ']'",
         "[WORLDITEM 01\nP=1,1\n[WORLDITEM 02]\nP=2,2\n",
         {1},
         "\"]\"",
         {},
         1},
        {"two faults on one item, rejected once",
         "[WORLDITEM zz]\nCOLOR=1q\nP=1,1\n",
         {2, 1},
         "cannot be read",
         {1},
         0},
        {"WSC: missing ID and position",
         "SECTION WORLDITEM 1\n{\nX 1\n}\nSECTION WORLDITEM 2\n{\nID 1\nX 1\nY 1\n}\n",
         {1, 1},
         "no graphic",
         {1},
         1},
        {"WSC: unreadable and name values",
         "SECTION WORLDITEM 1\n{\nID 12a\nX 1\nY 1\n}\nSECTION WORLDITEM 2\n{\nID i_wall\nX 1\n"
         "Y 1\n}\n",
         {3, 9},
         "cannot be read",
         {1, 7},
         0},
        {"WSC: colour beyond 16 bits, text outside a section",
         "SECTION WORLDITEM 1\n{\nID 1\nX 1\nY 1\nCOLOR 70000\n}\nstray\n",
         {6, 8},
         "not in 0 to 0xFFFF",
         {1},
         0},
    };
    // Errors are compared by line only; the message is checked just for the first one.
    for (const FaultCase& c : cases) {
        const Recorder read = Read(c.text);
        std::vector<size_t> lines;
        for (const auto& error : read.Errors)
            lines.push_back(error.first);
        EXPECT_EQ(lines, c.errorLines) << c.name;
        // Guards the Errors[0] access for cases that would report no error.
        if (!read.Errors.empty()) {
            EXPECT_NE(read.Errors[0].second.find(c.firstMessagePart), std::string::npos)
                << c.name << ": " << read.Errors[0].second;
        }
        EXPECT_EQ(read.RejectedLines, c.rejected) << c.name;
        EXPECT_EQ(read.Items.size(), c.goodItems) << c.name;
    }
}

// Everything a reader reported, as comparable lines in the order reported.
std::vector<std::string> Reported(const Recorder& recorder, size_t lineOffset = 0) {
    std::vector<std::string> lines;
    for (const ScriptItem& item : recorder.Items) {
        ScriptItem moved = item;
        // lineOffset shifts a piece's own line numbers onto the whole script's numbering.
        moved.Line += lineOffset;
        lines.push_back("item " + Shown(moved));
    }
    for (const auto& [line, message] : recorder.Errors)
        lines.push_back("error " + std::to_string(line + lineOffset) + " " + message);
    for (size_t line : recorder.RejectedLines)
        lines.push_back("rejected " + std::to_string(line + lineOffset));
    return lines;
}

// items and errors are the counts both readings must reach, so they cannot agree by both being
// wrong.
struct ShapeCase {
    const char* name;
    std::string text;
    size_t items;
    size_t errors;
};

// The lines the export writes are read by a shortcut; it must give exactly
// what the general handling gives, and leave every other shape to it.
TEST(ScriptReader, ExportedLinesReadAsAnyOtherLines) {
    const ShapeCase cases[] = {
        {"as the export writes it, LF and CR LF",
         "[WORLDITEM 0e3d]\nSERIAL=04000000\nATTR=08010\nCOLOR=0481\nP=1500,1620,5\n\n"
         "[WORLDITEM 01]\r\nSERIAL=04000000\r\nATTR=08010\r\nP=4294967295,0,255,3\r\n\r\n",
         2, 0},
        {"graphics of one to five digits, any letter case",
         "[WORLDITEM 0]\nP=1,1\n[WORLDITEM 0FfFf]\nP=1,1\n[WORLDITEM 000e3d]\nP=1,1\n"
         "[WORLDITEM 0e3]\nP=1,1\n",
         4, 0},
        {"headers of other shapes",
         "[WORLDITEM 0e3d] \nP=1,1\n[worlditem 0e3d]\nP=1,1\n[WORLDITEM  0e3d]\nP=1,1\n"
         "[WORLDITEM 3645]\nP=1,1\n[WORLDITEM 0e3d]junk\nP=1,1\n[WORLDITEM 0e3dz]\nP=1,1\n"
         "[WORLDITEM 010000]\nP=1,1\n[WORLDITEM 0e3d\nP=1,1\n",
         5, 3},
        {"positions of other shapes",
         "[WORLDITEM 01]\nP=1,2\n[WORLDITEM 01]\nP=1,2,3,4,5\n[WORLDITEM 01]\nP=12345678901,2\n"
         "[WORLDITEM 01]\nP=1,2,\n[WORLDITEM 01]\nP=+1,2\n[WORLDITEM 01]\nP=-0,-1,-128\n"
         "[WORLDITEM 01]\nP=1, 2\n[WORLDITEM 01]\nP=1,2,3\r\r\n[WORLDITEM 01]\nP=1,2,3\rx\n"
         "[WORLDITEM 01]\nP=\n[WORLDITEM 01]\nP=1\n[WORLDITEM 01]\np=1,2\nP=-,2\n",
         5, 7},
        {"numbers of every length, and bytes beside them that are no digits",
         "[WORLDITEM 01]\nP=1234567,12345678,123456789,1234567890\n"
         "[WORLDITEM 01]\nP=-9999999,-99999999,-999999999\n[WORLDITEM 01]\nP=0,00000007\n"
         "[WORLDITEM 01]\nP=12\xff"
         "3,4\n[WORLDITEM 01]\nP=12/3,4\n[WORLDITEM 01]\nP=12:3,4\n"
         "[WORLDITEM 0ab\xff]\nP=1,1\n[WORLDITEM 0a/]\nP=1,1\n[WORLDITEM 0a:]\nP=1,1\n"
         "[WORLDITEM 0aG]\nP=1,1\n[WORLDITEM 0a`]\nP=1,1\n[WORLDITEM 0a@]\nP=1,1\n",
         3, 9},
        {"a later position replaces an earlier one",
         "[WORLDITEM 01]\nP=1,2,3,4\nP=5,6\n[WORLDITEM 01]\nP=1,x\nP=7,8\n", 1, 1},
        {"colours of other shapes",
         "[WORLDITEM 01]\nCOLOR=0fffff\nP=1,1\n[WORLDITEM 01]\nCOLOR=0\nP=1,1\n"
         "[WORLDITEM 01]\nCOLOR=0481 \nP=1,1\n[WORLDITEM 01]\nCOLOR=481\nP=1,1\n"
         "[WORLDITEM 01]\ncolor=0481\nP=1,1\n[WORLDITEM 01]\nCOLOR=0481x\nP=1,1\n",
         4, 2},
        {"keys outside an item, and ones that only begin like SERIAL",
         "[WORLDCHAR c_man]\nSERIAL=1\nATTR=2\nP=1,2\nCOLOR=01\n"
         "[WORLDITEM 01]\nSERIALX=1\nATTRIBUTE\nSERIAL\nATTR=\nP=1,1\n",
         0, 2},
        {"line ends: CR alone, at the end, in the middle",
         "[WORLDITEM 01]\r\n\r\n\rP=1,1\n[WORLDITEM 02]\nATTR=\r1\nP=2,2\r", 1, 1},
        {"last line without a line end", "[WORLDITEM 01]\nSERIAL=1\nP=1,2,3", 1, 0},
        {"byte order mark, [EOF] ends the script",
         "\xEF\xBB\xBF[WORLDITEM 01]\nP=1,2\n\n[EOF]\n[WORLDITEM 02]\nP=1,2\n", 1, 0},
        {"an item without a position", "[WORLDITEM 01]\nSERIAL=1\n\n[WORLDITEM 02]\nP=1,1\n", 1, 1},
    };
    // The plain and the indented reading must report the same items, messages and line numbers, so
    // Indented keeps the line count of the text.
    for (const ShapeCase& c : cases) {
        const Recorder read = Read(c.text);
        EXPECT_EQ(Reported(read), Reported(Read(test::Indented(c.text)))) << c.name;
        EXPECT_EQ(read.Items.size(), c.items) << c.name;
        EXPECT_EQ(read.Errors.size(), c.errors) << c.name;
    }
}

// Items, errors and rejected items reach the sink in the order of the file,
// however many good items come before a fault.
TEST(ScriptReader, ReportsComeInFileOrder) {
    // The counts 63, 64 and 65 put the faulty items just before, at and just after 64 good ones,
    // and 200 puts them after many more.
    for (const size_t goodFirst : {0, 1, 63, 64, 65, 200}) {
        std::string text;
        std::vector<std::string> expected;
        size_t line = 1;
        auto good = [&] {
            // Each good item takes two lines, a header and a P line, so the next header is two
            // lines on.
            text += "[WORLDITEM 01]\nP=1,1\n";
            expected.push_back("item " + std::to_string(line));
            line += 2;
        };
        for (size_t i = 0; i < goodFirst; ++i)
            good();
        // A graphic that is no number gives its error and its rejection both on the header line.
        text += "[WORLDITEM zz]\nP=1,1\n";
        expected.push_back("error " + std::to_string(line));
        expected.push_back("rejected " + std::to_string(line));
        line += 2;
        good();
        // P with one value is faulted on the P line, one below the header, yet that error comes
        // before the rejection on the header line. With goodFirst 1 the sequence is item 1, error
        // 3, rejected 3, item 5, error 8, rejected 7, item 9.
        text += "[WORLDITEM 01]\nP=1\n";
        expected.push_back("error " + std::to_string(line + 1));
        expected.push_back("rejected " + std::to_string(line));
        line += 2;
        for (size_t i = 0; i < goodFirst; ++i)
            good();
        // Nothing after [EOF] is read, so the broken header after it adds no report.
        text += "[EOF]\n[WORLDITEM zz]\n";
        EXPECT_EQ(Read(text).Sequence, expected) << goodFirst << " good items first";
    }
}

// Scripts with sections in many places, to be cut into pieces.
const char* const PieceScripts[] = {
    "[WORLDITEM 01]\nP=1,1\n[WORLDITEM 02]\nCOLOR=0481\nP=2,2,5\n\n[WORLDITEM 03]\nP=3,3\n"
    "[COMMENT x]\n[WORLDITEM 04]\nP=4,4\n[WORLDITEM 05]\nP=5,5,0,1\n",
    // CR LF, errors in every part, the last item without a line end.
    "[WORLDITEM zz]\r\nP=1,1\r\n[WORLDITEM 01]\r\nP=1\r\n[WORLDITEM 02]\r\nCOLOR=q\r\nP=2,2\r\n"
    "stray\r\n[WORLDITEM 03]\r\nP=3,3\r\n[WORLDITEM 04]\r\nP=4,x\r\n[WORLDITEM 05]\r\nP=5,5",
    // Comments that hold brackets, lines that begin with a blank and a bracket.
    "// [WORLDITEM 09]\n[WORLDITEM 01]\n// a long comment [x]\n// [WORLDITEM 08]\nP=1,1\n"
    "  [WORLDITEM 02]\nP=2,2\n[WORLDITEM 03\nP=3,3\n// [\n[WORLDITEM 04]\nP=4,4\n",
    // [EOF] early: nothing after it counts.
    "\xEF\xBB\xBF[WORLDITEM 01]\nP=1,1\n[EOF]\n[WORLDITEM zz]\njunk\n[WORLDITEM 02]\nP=2,2\n"
    "[WORLDITEM 03]\nP=3,3\n[WORLDITEM 04]\nP=4,4\n",
    // One section: nowhere to cut.
    "[WORLDITEM 01]\nP=1,1\nCOLOR=02\n\n\n\n\n\n\n\n\n\n\n\n",
};

// For each count, the pieces number at least one and at most count, none is empty, each after the
// first starts with '[' right after a line end, and together they are the text again.
TEST(ScriptReader, SpherePiecesAreCutBeforeSections) {
    for (std::string_view text : PieceScripts) {
        for (size_t count = 1; count <= 8; ++count) {
            const std::vector<std::string_view> pieces = SphereScriptPieces(text, count);
            ASSERT_FALSE(pieces.empty());
            EXPECT_LE(pieces.size(), count);
            std::string joined;
            for (size_t i = 0; i < pieces.size(); ++i) {
                EXPECT_FALSE(pieces[i].empty()) << text;
                if (i > 0) {
                    EXPECT_TRUE(pieces[i].starts_with('[')) << pieces[i];
                    EXPECT_TRUE(pieces[i - 1].ends_with('\n')) << pieces[i - 1];
                }
                joined += pieces[i];
            }
            EXPECT_EQ(joined, text);
        }
    }
    // The first script splits into two pieces when asked for two, while the one-section script
    // stays whole however many pieces are asked for.
    EXPECT_EQ(SphereScriptPieces(PieceScripts[0], 2).size(), 2u);
    EXPECT_EQ(SphereScriptPieces(PieceScripts[4], 4).size(), 1u);
}

// Each piece read on its own reports what the whole text reports there, once
// its lines are counted on from the pieces before it.
TEST(ScriptReader, SpherePiecesReadAsTheWholeScript) {
    // The reference is the whole script read in one pass, grouped by kind as Reported does.
    for (std::string_view text : PieceScripts) {
        std::vector<std::string> whole;
        {
            Recorder read;
            ReadSphereScript(text, read);
            whole = Reported(read);
        }
        for (size_t count = 2; count <= 8; ++count) {
            std::vector<std::string> items, errors, rejected, joined;
            size_t lineOffset = 0;
            // Each piece is read on its own; end.Lines gives its line count and end.EndOfScript is
            // set once [EOF] is met.
            for (std::string_view piece : SphereScriptPieces(text, count)) {
                Recorder read;
                const SpherePieceEnd end = ReadSphereScriptPiece(piece, read);
                // Reports are gathered by kind across all pieces, so joining items, errors and
                // rejections matches the grouping of the whole reading.
                for (const std::string& line : Reported(read, lineOffset))
                    (line.starts_with("item")    ? items
                     : line.starts_with("error") ? errors
                                                 : rejected)
                        .push_back(line);
                // Pieces after the one holding [EOF] are not read, as the whole reading ignores
                // everything after it.
                if (end.EndOfScript)
                    break;
                lineOffset += end.Lines;
            }
            joined = items;
            joined.insert(joined.end(), errors.begin(), errors.end());
            joined.insert(joined.end(), rejected.begin(), rejected.end());
            EXPECT_EQ(joined, whole) << count << " pieces of " << text;
        }
    }
}

} // namespace
} // namespace morvane
