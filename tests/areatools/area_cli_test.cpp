// morvane-cli clean, export and remove, run as the built program on messy
// statics files and compared byte for byte with a plain model of the area
// cleaner, the area scan and the compacting save.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

#include "support/statics_fixture.h"
#include "support/temp_dir.h"

namespace morvane {
namespace {

using test::ReadBytes;
using test::ReadText;
using test::TempDir;
using test::WriteText;
using Bytes = std::vector<uint8_t>;

// A status of -1 means the program did not exit normally, for example it was ended by a signal.
struct CliRun {
    int status;
    std::string out;
    std::string err;
};

CliRun Cli(const TempDir& dir, const std::string& arguments) {
    const std::string out = dir.File("stdout.txt");
    const std::string err = dir.File("stderr.txt");
    // Output goes to stdout.txt and stderr.txt in dir, overwritten by each run and read back after
    // the shell returns.
    std::string command = std::string(MORVANE_CLI) + " " + arguments + " >" + out + " 2>" + err;
    int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(out), ReadText(err)};
}

uint32_t U32(const Bytes& bytes, size_t at) {
    // Little-endian; the last byte is widened before the shift by 24 so that its high bit cannot
    // overflow an int. Example: bytes 01 02 00 00 give 0x201.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t{bytes[at + 3]} << 24;
}
void PutU32(Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The statics images as the editor's operations leave them, computed the plain
// way: every one of the 768 x 512 blocks tested against the area's block range.
struct Model {
    // Twelve bytes per block, numbered bx * 512 + by: the data offset at 0 and the byte length at
    // 4; Saved leaves bytes 8 to 11 at zero. 768 x 512 blocks give 393216 entries.
    Bytes Index;
    // Seven-byte records: graphic (two bytes, little-endian), cell x, cell y, z, then colour (two
    // bytes).
    Bytes Data;

    bool IsEmpty(uint32_t block) const {
        uint32_t offset = U32(Index, block * 12), length = U32(Index, block * 12 + 4);
        // An offset of all ones, a length of 0 or a length of all ones each mark a block as having
        // no records.
        return offset == 0xFFFFFFFF || length == 0 || length == 0xFFFFFFFF;
    }
    // Start and record count of the block's whole records inside the data.
    std::pair<size_t, size_t> Records(uint32_t block) const {
        if (IsEmpty(block))
            return {0, 0};
        size_t offset = U32(Index, block * 12), length = U32(Index, block * 12 + 4);
        if (offset >= Data.size())
            return {offset, 0};
        // Only whole records inside the data count. Example: length 17 gives 2 records; an offset
        // 10 bytes before the end with length 70 gives 1; an offset at or past the end gives 0.
        return {offset, std::min(length, Data.size() - offset) / 7};
    }

    template <class Visit>
    void Scan(int32_t sx1, int32_t sx2, int32_t sy1, int32_t sy2, Visit visit) const {
        // Bounds become unsigned, so a negative one is huge: x2 = -1 stretches the area to the
        // map's end, while x1 = -8 exceeds any x2 and the area is empty.
        uint32_t x1 = sx1, x2 = sx2, y1 = sy1, y2 = sy2;
        if (x1 > x2 || y1 > y2)
            return;
        // Blocks are visited with x outer and y inner, the order the export script is expected in.
        for (uint32_t by = 0; by < 512; ++by)
            for (uint32_t bx = 0; bx < 768; ++bx)
                if (bx >= x1 / 8 && bx <= x2 / 8 && by >= y1 / 8 && by <= y2 / 8 &&
                    !IsEmpty(bx * 512 + by))
                    visit(bx * 512 + by, bx, by, [&](uint32_t x, uint32_t y) {
                        return x >= x1 && x <= x2 && y >= y1 && y <= y2;
                    });
    }

    // The blocks whose whole records overlap another block's, tested pair by pair.
    std::vector<bool> SharedRanges() const {
        // Ranges are end-exclusive byte spans of whole records; blocks without records take part
        // in no comparison.
        std::vector<std::pair<size_t, size_t>> ranges(393216); // start, end
        std::vector<uint32_t> used;
        for (uint32_t block = 0; block < 393216; ++block) {
            auto [offset, count] = Records(block);
            if (count > 0) {
                ranges[block] = {offset, offset + count * 7};
                used.push_back(block);
            }
        }
        std::vector<bool> shared(393216);
        // Every ordered pair of used blocks is compared, so both blocks of an overlap are marked.
        for (uint32_t a : used)
            for (uint32_t b : used)
                if (a != b && ranges[a].first < ranges[b].second &&
                    ranges[b].first < ranges[a].second)
                    shared[a] = true;
        return shared;
    }

    // Before the data grows, an entry that runs past its end is cut to the
    // whole records it holds, so that it does not take the new bytes.
    void TrimRagged() {
        for (uint32_t block = 0; block < 393216; ++block) {
            // 64-bit, so offset + length cannot wrap past 2^32.
            const uint64_t offset = U32(Index, block * 12), length = U32(Index, block * 12 + 4);
            if (IsEmpty(block) || offset + length <= Data.size())
                continue;
            const size_t count = Records(block).second;
            // Example: an offset 10 bytes before the end with length 70 is cut to one record, 7
            // bytes; an entry beyond the data holds no whole record and is marked empty.
            PutU32(Index, block * 12, count > 0 ? static_cast<uint32_t>(offset) : 0xFFFFFFFF);
            PutU32(Index, block * 12 + 4,
                   count > 0 ? static_cast<uint32_t>(count * 7) : 0xFFFFFFFF);
        }
    }

    // A block whose range another block reads too gets its kept records
    // copied to the end of the data, so that the other block keeps its own.
    void Clean(int32_t x1, int32_t x2, int32_t y1, int32_t y2) {
        // Sharing is worked out once, from the map as it was before any block is cleaned.
        const std::vector<bool> shared = SharedRanges();
        Scan(x1, x2, y1, y2, [&](uint32_t block, uint32_t bx, uint32_t by, auto inside) {
            auto [offset, count] = Records(block);
            Bytes kept;
            for (size_t i = 0; i < count; ++i) {
                const uint8_t* record = &Data[offset + i * 7];
                // Records inside the area are dropped; the rest keep their order.
                if (!inside(bx * 8 + record[2], by * 8 + record[3]))
                    kept.insert(kept.end(), record, record + 7);
            }
            // Moving a shared block's kept records out leaves the other block's bytes untouched;
            // otherwise they are written over the start of the block's own range, which they never
            // outgrow.
            if (shared[block] && !kept.empty()) {
                TrimRagged();
                PutU32(Index, block * 12, static_cast<uint32_t>(Data.size()));
                Data.insert(Data.end(), kept.begin(), kept.end());
            } else {
                std::copy(kept.begin(), kept.end(), Data.begin() + offset);
            }
            if (kept.empty()) {
                PutU32(Index, block * 12, 0xFFFFFFFF);
                PutU32(Index, block * 12 + 4, 0xFFFFFFFF);
            } else {
                // The offset stays as set above; only the length shrinks to the kept bytes.
                PutU32(Index, block * 12 + 4, static_cast<uint32_t>(kept.size()));
            }
        });
    }

    std::string Export(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const int32_t* move,
                       bool unix) const {
        const std::string eol = unix ? "\n" : "\r\n";
        std::string text;
        char line[64];
        Scan(x1, x2, y1, y2, [&](uint32_t block, uint32_t bx, uint32_t by, auto inside) {
            auto [offset, count] = Records(block);
            for (size_t i = 0; i < count; ++i) {
                const uint8_t* r = &Data[offset + i * 7];
                uint32_t x = bx * 8 + r[2], y = by * 8 + r[3], z = r[4];
                if (!inside(x, y))
                    continue;
                if (move) {
                    // With a move, x and y are taken relative to the area's lower corner and then
                    // shifted, in unsigned arithmetic so the extreme test moves wrap. Example: x
                    // 1495 in an area from 1490 with move 5000 prints 5005.
                    x = x - uint32_t(x1) + uint32_t(move[0]);
                    y = y - uint32_t(y1) + uint32_t(move[1]);
                    z = z + uint32_t(move[2]);
                }
                // Example: graphic 0x1A prints as [WORLDITEM 01a]; the colour line is written only
                // when the colour is not 0.
                std::snprintf(line, sizeof line, "[WORLDITEM 0%x]", r[0] | r[1] << 8);
                text += line + eol + "SERIAL=04000000" + eol + "ATTR=08010" + eol;
                if (unsigned color = r[5] | r[6] << 8) {
                    std::snprintf(line, sizeof line, "COLOR=0%x", color);
                    text += line + eol;
                }
                // z is the record's raw byte, 0 to 255, plus any move, printed signed after the
                // cast.
                std::snprintf(line, sizeof line, "P=%u,%u,%d", x, y, static_cast<int32_t>(z));
                text += line + eol + eol;
            }
        });
        return text;
    }

    // The files Save writes: entries with fresh offsets and Extra 0, records in block order.
    std::pair<Bytes, Bytes> Saved() const {
        // Records are copied in block-number order with no gaps, so each offset is the running
        // size of the new data.
        Bytes index(Index.size()), data;
        for (uint32_t block = 0; block < 393216; ++block) {
            auto [offset, count] = Records(block);
            if (count == 0) {
                PutU32(index, block * 12, 0xFFFFFFFF);
                PutU32(index, block * 12 + 4, 0xFFFFFFFF);
            } else {
                PutU32(index, block * 12, static_cast<uint32_t>(data.size()));
                PutU32(index, block * 12 + 4, static_cast<uint32_t>(count * 7));
                data.insert(data.end(), Data.begin() + offset, Data.begin() + offset + count * 7);
            }
        }
        return {index, data};
    }
};

// A statics pair as years of editing leave it: ranges in shuffled order with
// gaps between them, a shared range, entries running past the data's end or
// not whole records, odd empty entries, CellX/CellY beyond 7, Extra set.
Model MessyMap() {
    // A fixed seed makes the same map on every run.
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % below;
    };
    std::vector<uint32_t> blocks;
    // A 10 x 10 patch of blocks around the test areas, such as columns 186 to 191 and rows 200 to
    // 205 of the ordinary area.
    for (uint32_t bx = 184; bx <= 193; ++bx)
        for (uint32_t by = 198; by <= 207; ++by)
            blocks.push_back(bx * 512 + by);
    for (int i = 0; i < 400; ++i)
        blocks.push_back(next(393216));
    // Corner and edge blocks of the 768 x 512 grid.
    for (uint32_t block : {0u, 1u, 511u, 767u * 512, 393215u, 100u * 512 + 250})
        blocks.push_back(block);
    std::sort(blocks.begin(), blocks.end());
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    // Duplicates are dropped, then the list is shuffled so that data order differs from block
    // order.
    for (size_t i = blocks.size() - 1; i > 0; --i)
        std::swap(blocks[i], blocks[next(static_cast<uint32_t>(i + 1))]);

    test::StaticsBuilder map;
    for (uint32_t block : blocks) {
        if (next(4) == 0)
            map.AppendData(Bytes(next(13) + 1, 0xEE)); // a gap
        std::vector<StaticRecord> records(next(12) + 1);
        for (StaticRecord& r : records) {
            r.Graphic = static_cast<uint16_t>(next(3) == 0 ? next(65536) : next(16));
            r.CellX = static_cast<uint8_t>(next(10) == 0 ? 8 + next(248) : next(8));
            r.CellY = static_cast<uint8_t>(next(10) == 0 ? 8 + next(248) : next(8));
            r.Z = static_cast<int8_t>(next(256));
            r.Color = static_cast<uint16_t>(next(2) == 0 ? 0 : next(65536));
        }
        uint32_t offset = map.AppendRecords(records);
        // The fourth argument, 0 to 2, sets the field that Saved writes as 0.
        map.Entry(block, offset, static_cast<uint32_t>(records.size() * 7), next(3));
    }
    // Entries that break the format's limits, in and around the test areas.
    map.Entry(186 * 512 + 199, 100, 0, 9);         // empty: Length 0
    map.Entry(187 * 512 + 200, 0xFFFFFFFF, 14, 9); // empty: no offset
    map.Entry(188 * 512 + 201, 50, 17, 0);         // not whole records
    map.Entry(189 * 512 + 202, 0xFFFFFF00, 7, 0);  // beyond the data
    map.Entry(190 * 512 + 203, static_cast<uint32_t>(map.Data.size() - 10), 70, 0); // past end
    // Offset 0 with 35 bytes reaches into the records of the first block appended, so this range
    // is shared.
    map.Entry(191 * 512 + 204, 0, 35, 0); // shares a range
    return Model{Bytes(map.Index.begin(), map.Index.end()),
                 Bytes(map.Data.begin(), map.Data.end())};
}

struct AreaCase {
    const char* name;
    int32_t x1, x2, y1, y2;
};

// Bounds are x1, x2, y1, y2 as passed to --area; the whole-map case gives 6144 and 4096, one past
// the last coordinates, and the single cell 6143, 4095 falls in block 393215.
const AreaCase Areas[] = {
    {"ordinary", 1490, 1530, 1600, 1640},
    {"single column", 1500, 1500, 0, 4095},
    {"single cell at the map's end", 6143, 6143, 4095, 4095},
    {"reversed", 1530, 1490, 1600, 1640},
    {"whole map as the form's texts", 0, 6144, 0, 4096},
    {"beyond the map", 1000, 100000, 2000, 100000},
    {"negative upper bounds", 1500, -1, 1600, -7},
    {"negative lower bound", -8, 6000, 0, 4000},
};

std::string AreaArgs(const AreaCase& a) {
    return " --area " + std::to_string(a.x1) + " " + std::to_string(a.x2) + " " +
           std::to_string(a.y1) + " " + std::to_string(a.y2);
}

class AreaCli : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts from a fresh map and fresh input files.
        model = MessyMap();
        WriteBinary(dir.File("Staidx0.mul"), model.Index);
        WriteBinary(dir.File("Statics0.mul"), model.Data);
        inputs = " --index " + dir.File("Staidx0.mul") + " --data " + dir.File("Statics0.mul");
        outputs = " --out-index " + dir.File("out-idx.mul") + " --out-data " +
                  dir.File("out-statics.mul");
    }
    static void WriteBinary(const std::string& path, const Bytes& bytes) {
        WriteText(path, std::string(bytes.begin(), bytes.end()));
    }
    void ExpectSaved(const Model& expected, const std::string& index, const std::string& data,
                     const std::string& name) {
        auto [savedIndex, savedData] = expected.Saved();
        EXPECT_TRUE(ReadBytes(index) == savedIndex) << name << ": index file";
        EXPECT_TRUE(ReadBytes(data) == savedData) << name << ": data file";
    }
    void ExpectInputsUnchanged(const std::string& name) {
        EXPECT_TRUE(ReadBytes(dir.File("Staidx0.mul")) == model.Index) << name;
        EXPECT_TRUE(ReadBytes(dir.File("Statics0.mul")) == model.Data) << name;
    }

    TempDir dir;
    Model model;
    std::string inputs, outputs;
};

TEST_F(AreaCli, CleanWritesWhatTheAreaCleanerAndSaveWould) {
    for (const AreaCase& area : Areas) {
        // All areas run on the same inputs, which must stay unchanged, so each expected map is
        // cleaned from a copy of the original model.
        CliRun run = Cli(dir, "clean" + inputs + AreaArgs(area) + outputs);
        ASSERT_EQ(run.status, 0) << area.name << run.err;
        Model expected = model;
        expected.Clean(area.x1, area.x2, area.y1, area.y2);
        ExpectSaved(expected, dir.File("out-idx.mul"), dir.File("out-statics.mul"), area.name);
        ExpectInputsUnchanged(area.name);
    }
}

TEST_F(AreaCli, CleanWithoutOutputPathsSavesInPlace) {
    const AreaCase& area = Areas[0];
    ASSERT_EQ(Cli(dir, "clean" + inputs + AreaArgs(area)).status, 0);
    Model expected = model;
    expected.Clean(area.x1, area.x2, area.y1, area.y2);
    // Without output paths the cleaned map is saved over the input files.
    ExpectSaved(expected, dir.File("Staidx0.mul"), dir.File("Statics0.mul"), area.name);
}

TEST_F(AreaCli, ExportWritesTheScriptInScanOrder) {
    const int32_t moves[][3] = {{5000, 1000, 0}, {-3, 20, -300}, {2147483647, -2147483647 - 1, 1}};
    int variant = 0;
    for (const AreaCase& area : Areas) {
        for (bool unix : {false, true}) {
            // variant++ is read before the increment and the index after it: each LF run gets a
            // move, cycling through moves 2, 1, 0, and each CR LF run gets none.
            const int32_t* move = (variant++ % 2) ? moves[variant % 3] : nullptr;
            std::string args = "export" + inputs + AreaArgs(area) + " --out " +
                               dir.File("area.scp") + (unix ? " --unix" : "");
            if (move)
                args += " --move " + std::to_string(move[0]) + " " + std::to_string(move[1]) + " " +
                        std::to_string(move[2]);
            CliRun run = Cli(dir, args);
            ASSERT_EQ(run.status, 0) << area.name << run.err;
            std::string expected = model.Export(area.x1, area.x2, area.y1, area.y2, move, unix);
            EXPECT_TRUE(ReadText(dir.File("area.scp")) == expected)
                << area.name << (unix ? " LF" : " CR LF") << (move ? " moved" : "");
            ExpectInputsUnchanged(area.name);
        }
    }
}

TEST_F(AreaCli, ExportWithEraseCutsTheArea) {
    for (const AreaCase& area : Areas) {
        const int32_t move[3] = {100, 200, -5};
        CliRun run = Cli(dir, "export" + inputs + AreaArgs(area) + " --out " + dir.File("cut.scp") +
                                  " --unix --move 100 200 -5 --erase" + outputs);
        ASSERT_EQ(run.status, 0) << area.name << run.err;
        EXPECT_TRUE(ReadText(dir.File("cut.scp")) ==
                    model.Export(area.x1, area.x2, area.y1, area.y2, move, true))
            << area.name;
        Model expected = model;
        expected.Clean(area.x1, area.x2, area.y1, area.y2);
        ExpectSaved(expected, dir.File("out-idx.mul"), dir.File("out-statics.mul"), area.name);
    }
}

TEST_F(AreaCli, ExportThatCannotCompleteErasesNothing) {
    struct Case {
        const char* name;
        std::string script;
        const char* message;
    } cases[] = {
        {"missing folder", dir.File("no/such/folder.scp"), "Cannot open file "},
        {"a folder", dir.Path().string(), "Cannot open file "},
        {"a device", "/dev/full", "Cannot open file /dev/full: not a regular file"},
    };
    for (const Case& c : cases) {
        // Skipped where the system has no /dev/full.
        if (c.script == "/dev/full" && !std::filesystem::exists(c.script))
            continue;
        // Removed first so that its absence afterwards shows the failed run wrote nothing.
        std::filesystem::remove(dir.File("out-idx.mul"));
        // Areas[4] is the whole map, so an erase that went ahead would empty every block.
        CliRun run = Cli(dir, "export" + inputs + AreaArgs(Areas[4]) + " --out " + c.script +
                                  " --erase" + outputs);
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
        EXPECT_FALSE(std::filesystem::exists(dir.File("out-idx.mul"))) << c.name;
        // In place too: nothing saved over the inputs.
        EXPECT_EQ(
            Cli(dir, "export" + inputs + AreaArgs(Areas[4]) + " --out " + c.script + " --erase")
                .status,
            1);
        ExpectInputsUnchanged(c.name);
    }
}

TEST_F(AreaCli, UsageErrorsExitWithTwoAndChangeNothing) {
    const std::string script = " --out " + dir.File("u.scp");
    // Each case has one argument missing, misshaped or out of range, or a combination the command
    // refuses; status 2 must come before any file is written.
    const std::string cases[] = {
        "clean" + inputs + " --area 1 2 3",
        "clean" + inputs + " --area 1 2 3 x",
        "clean" + inputs + " --area 0x10 20 0 20",
        "clean" + inputs + " --area 1 2 3 4294967295",
        "clean" + inputs + " --area 0 10 0 10 --out-index " + dir.File("only-index.mul"),
        "export" + inputs + " --area 0 10 0 10",
        "export" + inputs + " --area 0 10 0 10" + script + " --move 1 2",
        "export" + inputs + " --area 0 10 0 10" + script + outputs,
        "remove" + inputs + " --area 0 10 0 10",
    };
    for (const std::string& args : cases) {
        EXPECT_EQ(Cli(dir, args).status, 2) << args;
        ExpectInputsUnchanged(args);
    }
    // The script named in the cases was never created.
    EXPECT_FALSE(std::filesystem::exists(dir.File("u.scp")));
}

TEST_F(AreaCli, RemoveTakesOutListedItemIds) {
    test::StaticsBuilder map;
    auto item = [](uint16_t graphic, uint8_t x, uint8_t y) {
        return StaticRecord{graphic, x, y, 0, 0};
    };
    // Block 0 holds graphics 1, 2, 1 at cells (0,0), (1,1), (7,7); block 700 * 512 + 100 lies far
    // outside the small area.
    map.Block(0, {item(1, 0, 0), item(2, 1, 1), item(1, 7, 7)});
    map.Block(700 * 512 + 100, {item(1, 0, 0), item(3, 0, 0)});
    map.WriteFiles(dir.File("Staidx0.mul"), dir.File("Statics0.mul"));
    // Only the exact text "16385" is graphic 1's item ID.
    WriteText(dir.File("tarvofil.txt"), "16385\r\n016387\n 16386\n");
    auto left = [&](uint32_t block) {
        StaticsStore store;
        // Reads what is left from the output files, in record order.
        store.Load(dir.File("out-idx.mul"), dir.File("out-statics.mul"));
        std::vector<uint16_t> graphics;
        for (size_t i = 0; i < store.RecordCount(block); ++i)
            graphics.push_back(store.Record(block, i).Graphic);
        return graphics;
    };
    const std::string filter = " --filter " + dir.File("tarvofil.txt");

    CliRun run = Cli(dir, "remove" + inputs + filter + " --area 0 3 0 3" + outputs);
    ASSERT_EQ(run.status, 0) << run.err;
    // The area 0 to 3 holds block 0's first two records: graphic 1 at (0,0) is removed, graphic 2
    // is not listed, and graphic 1 at (7,7) lies outside.
    EXPECT_EQ(left(0), (std::vector<uint16_t>{2, 1}));
    EXPECT_EQ(left(700 * 512 + 100), (std::vector<uint16_t>{1, 3}));

    // Each run reads the untouched inputs; without --area the whole map is filtered.
    ASSERT_EQ(Cli(dir, "remove" + inputs + filter + outputs).status, 0);
    EXPECT_EQ(left(0), (std::vector<uint16_t>{2}));
    EXPECT_EQ(left(700 * 512 + 100), (std::vector<uint16_t>{3}));

    run = Cli(dir, "remove" + inputs + " --filter " + dir.File("missing.txt"));
    // A missing filter file is a runtime failure, status 1, not a usage error.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Cannot open file"), std::string::npos) << run.err;
}

} // namespace
} // namespace morvane
