/*
 * Tests for StaticsStore, which holds a statics index and data file pair as two in-memory images
 * for the first map. Load reads a pair, refuses files of the wrong type or size while keeping the
 * previous images, and counts entries that reach outside the data. RewriteBlock changes one
 * block's records in place. Save writes a compacted pair in block order, leaves the images
 * unchanged, and leaves both targets as they were when it fails. StaticsBuilder builds the images
 * and files, and a FileReading test checks whole-file reads on several threads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

#include "mapdata/atomic_file.h"
#include "mapdata/file_error.h"
#include "mapdata/file_reading.h"
#include "mapdata/statics_store.h"
#include "support/hang_guard.h"
#include "support/statics_fixture.h"
#include "support/temp_dir.h"

namespace morvane {
namespace {

using test::EntryBytes;
using test::FirstMap;
using test::ReadBytes;
using test::RecordBytes;
using test::StaticsBuilder;
using test::TempDir;

// C holds the lowest z and the largest color, and D the highest z, so the edges of these fields go
// through save and load.
const StaticRecord A{0x0001, 1, 2, 3, 0};
const StaticRecord B{0x0E5E, 3, 7, -5, 0x0102};
const StaticRecord C{0xBFFF, 0, 0, -128, 0xFFFF};
const StaticRecord D{0x0010, 7, 7, 127, 1};
const StaticRecord E{0x0020, 4, 4, 0, 2};

// Each index entry takes 12 bytes, so block n's entry starts at n * 12; the index passed in must
// reach that far.
std::vector<uint8_t> EntryAt(const std::vector<uint8_t>& index, uint32_t block) {
    auto first = index.begin() + static_cast<std::ptrdiff_t>(block) * 12;
    return {first, first + 12};
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

struct SavedFiles {
    std::vector<uint8_t> Index;
    std::vector<uint8_t> Data;
};

// Saves into out.idx and out.mul in the folder and returns both files' bytes; a second call
// overwrites the same two files.
SavedFiles SaveAndRead(const StaticsStore& store, const TempDir& dir) {
    store.Save(dir.File("out.idx"), dir.File("out.mul"));
    return {ReadBytes(dir.File("out.idx")), ReadBytes(dir.File("out.mul"))};
}

// With no records, the data file is empty, yet the index still has one 12-byte entry per block
// holding the empty marker in offset and length and 0 in Extra.
TEST(StaticsStoreSave, AllEmptyStoreWritesEmptyMarkersAndNoData) {
    TempDir dir;
    SavedFiles saved = SaveAndRead(StaticsBuilder().Store(), dir);
    EXPECT_TRUE(saved.Data.empty());
    ASSERT_EQ(saved.Index.size(), FirstMap.IndexFileSize());
    for (uint32_t block : {0u, 1u, 95945u, FirstMap.BlockCount() - 1})
        EXPECT_EQ(EntryAt(saved.Index, block), EntryBytes(NoValue, NoValue, 0));
}

// Save copies each block's records in block order: block 5's A, B and C at 0, block 6's shared A
// again at 21, and block 513's D and E at 28. The gap disappears, and the shared range is written
// twice. The three kinds of empty entry and the untouched blocks 0 and 512 all become the empty
// marker. Extra is 0 in every entry checked.
TEST(StaticsStoreSave, CompactsAMessyPairIntoBlockOrder) {
    StaticsBuilder messy;
    // Ranges lie in reverse block order, with a gap, a shared range, a
    // non-zero Extra and all three kinds of empty entry.
    uint32_t late = messy.AppendRecords({D, E});
    messy.AppendData({0xAA, 0xBB, 0xCC}); // gap belonging to no block
    uint32_t early = messy.AppendRecords({A, B, C});
    messy.Entry(513, late, 14, 0xDEADBEEF)
        .Entry(5, early, 21, 7)
        .Entry(6, early, 7) // shares the first record of block 5's range
        .Entry(7, NoValue, 7)
        .Entry(8, 100, 0)
        .Entry(9, 0, NoValue);
    TempDir dir;
    SavedFiles saved = SaveAndRead(messy.Store(), dir);

    EXPECT_EQ(saved.Data, Concat({RecordBytes(A), RecordBytes(B), RecordBytes(C), RecordBytes(A),
                                  RecordBytes(D), RecordBytes(E)}));
    EXPECT_EQ(EntryAt(saved.Index, 5), EntryBytes(0, 21, 0));
    EXPECT_EQ(EntryAt(saved.Index, 6), EntryBytes(21, 7, 0));
    EXPECT_EQ(EntryAt(saved.Index, 513), EntryBytes(28, 14, 0)) << "Extra is written as 0";
    for (uint32_t empty : {7u, 8u, 9u, 0u, 512u})
        EXPECT_EQ(EntryAt(saved.Index, empty), EntryBytes(NoValue, NoValue, 0)) << empty;
}

// Two saves of one store, and a save of a store loaded from the saved files, give identical bytes,
// so a saved pair is already compact.
TEST(StaticsStoreSave, SecondSaveAndCompactOfSavedFilesAreByteIdentical) {
    StaticsBuilder messy;
    uint32_t late = messy.AppendRecords({D});
    messy.Block(3, {A, B}).Entry(2, late, 7, 99);
    StaticsStore store = messy.Store();
    TempDir dir;
    SavedFiles first = SaveAndRead(store, dir);
    SavedFiles second = SaveAndRead(store, dir);
    EXPECT_EQ(first.Index, second.Index);
    EXPECT_EQ(first.Data, second.Data);

    StaticsStore reloaded;
    reloaded.Load(dir.File("out.idx"), dir.File("out.mul"));
    reloaded.Save(dir.File("again.idx"), dir.File("again.mul"));
    EXPECT_EQ(ReadBytes(dir.File("again.idx")), first.Index);
    EXPECT_EQ(ReadBytes(dir.File("again.mul")), first.Data);
    // Save works on a const store and leaves its index image as it was, so block 2 keeps its
    // original offset.
    EXPECT_EQ(store.Entry(2).Offset, late) << "Save leaves the images as they were";
}

TEST(StaticsStoreSave, ReportsEveryBlockInOrder) {
    StaticsStore store = StaticsBuilder().Block(0, {A}).Store();
    TempDir dir;
    uint32_t expected = 0;
    bool inOrder = true;
    store.Save(dir.File("i"), dir.File("d"),
               [&](uint32_t block) { inOrder &= block == expected++; });
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(expected, FirstMap.BlockCount());
}

// The old pair written here is the reference that each failed save is compared with.
TEST(StaticsStoreSave, FailureLeavesBothTargetsAsTheyWere) {
    TempDir dir;
    const std::string index = dir.File("Staidx0.mul");
    const std::string data = dir.File("Statics0.mul");
    StaticsBuilder old;
    old.Block(1, {A});
    old.WriteFiles(index, data);
    StaticsStore store = StaticsBuilder().Block(2, {B, C}).Store();

    // The data file's folder is missing: nothing may change, nothing stays behind.
    EXPECT_THROW(store.Save(index, dir.File("missing/Statics0.mul")), FileError);
    EXPECT_EQ(ReadBytes(index), std::vector<uint8_t>(old.Index.begin(), old.Index.end()));

    // A read-only data file stays unwritten, and so does the index file.
    ::chmod(data.c_str(), 0444);
    // When access still allows writing, as it does for root, the read-only case cannot be provoked
    // and is skipped.
    if (::access(data.c_str(), W_OK) != 0) { // root can write anyway
        try {
            store.Save(index, data);
            ADD_FAILURE() << "Save into a read-only file succeeded";
        } catch (const FileError& error) {
            EXPECT_EQ(std::string(error.what()), "Cannot open file " + data);
        }
        EXPECT_EQ(ReadBytes(index), std::vector<uint8_t>(old.Index.begin(), old.Index.end()));
        EXPECT_EQ(ReadBytes(data), std::vector<uint8_t>(old.Data.begin(), old.Data.end()));
    }
    // Only the index and data files remain after both failures, so no temporary file survived.
    size_t files = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(dir.Path()))
        ++files;
    EXPECT_EQ(files, 2u) << "no temporary file is left behind";

    // An empty index path fails with the same message format, ending in the empty path.
    try {
        store.Save("", data);
        ADD_FAILURE() << "Save to an empty path succeeded";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot open file ");
    }
}

// After the data rename fails, the index already renamed into place must be put back with its old
// bytes. The folder then holds only the index, unused.mul and the directory.
TEST(StaticsStoreSave, FailedSecondRenamePutsTheFirstTargetBack) {
    TempDir dir;
    const std::string index = dir.File("Staidx0.mul");
    StaticsBuilder old;
    old.Block(1, {A});
    old.WriteFiles(index, dir.File("unused.mul"));
    // A folder where the data file should be: everything is written, the index
    // is renamed into place, then the data file's rename fails.
    std::filesystem::create_directory(dir.File("Statics0.mul"));
    StaticsStore store = StaticsBuilder().Block(2, {B}).Store();
    EXPECT_THROW(store.Save(index, dir.File("Statics0.mul")), FileError);
    EXPECT_EQ(ReadBytes(index), std::vector<uint8_t>(old.Index.begin(), old.Index.end()));
    size_t files = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(dir.Path()))
        ++files;
    EXPECT_EQ(files, 3u) << "no temporary or backup file is left behind";
}

// A default-constructed store has no images, so Save throws logic_error before creating any file.
TEST(StaticsStoreSave, RefusesToRunBeforeLoad) {
    TempDir dir;
    StaticsStore store;
    EXPECT_THROW(store.Save(dir.File("i"), dir.File("d")), std::logic_error);
    EXPECT_FALSE(std::filesystem::exists(dir.File("i")));
}

// The expected index size is 393216 blocks * 12 bytes = 4718592. A file of 4718580 bytes, one
// entry short, is refused, and the message names the path and both sizes.
TEST(StaticsStoreLoad, RefusesAnIndexOfAnyOtherSizeAndKeepsThePreviousImages) {
    TempDir dir;
    StaticsBuilder good;
    good.Block(4, {A, B});
    good.WriteFiles(dir.File("good.idx"), dir.File("good.mul"));
    test::WriteText(dir.File("short.idx"), std::string(4718580, '\0'));

    StaticsStore store;
    store.Load(dir.File("good.idx"), dir.File("good.mul"));
    try {
        store.Load(dir.File("short.idx"), dir.File("good.mul"));
        ADD_FAILURE() << "a short index was accepted";
    } catch (const FileError& error) {
        std::string message = error.what();
        EXPECT_NE(message.find(dir.File("short.idx")), std::string::npos) << message;
        EXPECT_NE(message.find("4718580"), std::string::npos) << message;
        EXPECT_NE(message.find("4718592"), std::string::npos) << message;
    }
    // A missing data file is refused too. Neither failure replaces the first load: the store stays
    // loaded with block 4's two records, and Generation is still 1.
    try {
        store.Load(dir.File("good.idx"), dir.File("missing.mul"));
        ADD_FAILURE() << "a missing data file was accepted";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot open file " + dir.File("missing.mul"));
    }
    ASSERT_TRUE(store.IsLoaded());
    EXPECT_EQ(store.RecordCount(4), 2u);
    EXPECT_EQ(store.Generation(), 1u);
}

// The data image is 14 bytes, holding two records. An entry is out of bounds when its range is not
// whole records inside the data. Block 1 (length 10) keeps one record, and block 2 (bytes 7 to 21)
// keeps only B. Blocks 3 to 5 keep none; block 4's end wraps to 0x10 in 32 bits yet is still
// caught. Empty block 6 is not counted, which gives 5.
TEST(StaticsStoreLoad, CountsOutOfBoundsEntriesAndReadsOnlyWholeRecordsInside) {
    StaticsBuilder builder;
    uint32_t at = builder.AppendRecords({A, B}); // data image is 14 bytes
    builder
        .Entry(0, at, 14)           // fine
        .Entry(1, at, 10)           // not a multiple of 7: one whole record
        .Entry(2, at + 7, 14)       // runs past the end: one record inside
        .Entry(3, 14, 7)            // starts at the end: nothing
        .Entry(4, 0xFFFFFFF0, 0x20) // far outside, wraps in 32 bits
        .Entry(5, at, 3)            // shorter than a record
        .Entry(6, NoValue, 5);      // empty, not counted
    StaticsStore store = builder.Store();
    EXPECT_EQ(store.OutOfBoundsEntries(), 5u);
    const size_t expected[] = {2, 1, 1, 0, 0, 0, 0};
    for (uint32_t block = 0; block < 7; ++block)
        EXPECT_EQ(store.RecordCount(block), expected[block]) << block;
    EXPECT_EQ(store.Record(2, 0), B);
    // Block 2 has only one readable record, so asking for record 1 throws out_of_range.
    EXPECT_THROW(store.Record(2, 1), std::out_of_range);

    TempDir dir;
    // Save writes only readable records, 14 + 7 + 7 = 28 bytes, and blocks without any get the
    // empty marker.
    SavedFiles saved = SaveAndRead(store, dir);
    EXPECT_EQ(EntryAt(saved.Index, 1), EntryBytes(14, 7, 0));
    EXPECT_EQ(EntryAt(saved.Index, 2), EntryBytes(21, 7, 0));
    for (uint32_t empty : {3u, 4u, 5u})
        EXPECT_EQ(EntryAt(saved.Index, empty), EntryBytes(NoValue, NoValue, 0)) << empty;
    EXPECT_EQ(saved.Data.size(), 28u);
}

// RewriteBlock passes each record with its position and keeps what the callback returns. Keeping
// positions 1 and 3 writes B and D at the start of the range, sets Length to 14, and keeps Offset
// and Extra. Bytes 14 to 35, which held C, D and E, are left as they were, and the image stays 35
// bytes long.
TEST(StaticsStoreRewrite, PacksKeptRecordsAndLeavesTheRestOfTheRange) {
    StaticsBuilder builder;
    builder.Block(10, {A, B, C, D, E}).Entry(10, 0, 35, 0x11223344);
    StaticsStore store = builder.Store();
    size_t kept = store.RewriteBlock(10, [](size_t i, const StaticRecord& record) {
        return i == 1 || i == 3 ? std::optional<StaticRecord>(record) : std::nullopt;
    });
    EXPECT_EQ(kept, 2u);
    IndexEntry entry = store.Entry(10);
    EXPECT_EQ(entry.Offset, 0u);
    EXPECT_EQ(entry.Length, 14u);
    EXPECT_EQ(entry.Extra, 0x11223344u);
    EXPECT_EQ(store.Record(10, 0), B);
    EXPECT_EQ(store.Record(10, 1), D);
    auto tail = store.DataImage().subspan(14);
    EXPECT_EQ(std::vector<uint8_t>(tail.begin(), tail.end()),
              Concat({RecordBytes(C), RecordBytes(D), RecordBytes(E)}))
        << "bytes behind the new Length keep their contents";
    EXPECT_EQ(store.DataImage().size(), 35u);

    TempDir dir;
    SavedFiles saved = SaveAndRead(store, dir);
    // Save copies only the 14 bytes covered by the new Length.
    EXPECT_EQ(saved.Data, Concat({RecordBytes(B), RecordBytes(D)}));
}

// A changed record returned by the callback replaces the stored one in the data image.
TEST(StaticsStoreRewrite, ChangedRecordsAreWrittenAndEmptiedBlocksGetTheMarker) {
    StaticsBuilder builder;
    builder.Block(20, {A, B}).Entry(20, 0, 14, 5).Block(21, {C});
    StaticsStore store = builder.Store();
    store.RewriteBlock(21, [](size_t, const StaticRecord& record) {
        StaticRecord changed = record;
        changed.CellX = 5;
        return std::optional<StaticRecord>(changed);
    });
    EXPECT_EQ(store.Record(21, 0).CellX, 5);

    // Dropping every record returns 0 and sets offset and length to the empty marker, while Extra
    // keeps 5.
    EXPECT_EQ(store.RewriteBlock(20, [](size_t, const StaticRecord&) { return std::nullopt; }), 0u);
    auto entry = store.IndexImage().subspan(20 * 12, 12);
    EXPECT_EQ(std::vector<uint8_t>(entry.begin(), entry.end()), EntryBytes(NoValue, NoValue, 5))
        << "Extra stays";
    EXPECT_EQ(store.RecordCount(20), 0u);

    // An empty entry is left byte for byte.
    builder.Entry(22, 100, 0);
    StaticsStore other = builder.Store();
    other.RewriteBlock(22, [](size_t, const StaticRecord&) { return std::nullopt; });
    EXPECT_EQ(other.Entry(22).Offset, 100u);
    EXPECT_EQ(other.Entry(22).Length, 0u);
}

// A sparse file of the given size; false where the file system cannot hold one.
bool MakeSparseFile(const std::string& path, uint64_t size) {
    // Creates an empty file, then truncate extends it to the size without writing data; the result
    // is false when truncate fails.
    std::ofstream(path).close();
    return ::truncate(path.c_str(), static_cast<off_t>(size)) == 0;
}

// A load refused for its index must not take the new data file either, even though that file alone
// would load. Both images stay those of good.*, and Generation stays 1.
TEST(StaticsStoreLoad, ARefusedLoadBesideADifferentDataFileKeepsBothImages) {
    TempDir dir;
    StaticsBuilder good;
    good.Block(4, {A, B});
    good.WriteFiles(dir.File("good.idx"), dir.File("good.mul"));
    StaticsBuilder other;
    other.Block(9, {C, D, E});
    other.WriteFiles(dir.File("other.idx"), dir.File("other.mul"));
    test::WriteText(dir.File("short.idx"), std::string(4718580, '\0'));

    StaticsStore store;
    store.Load(dir.File("good.idx"), dir.File("good.mul"));
    EXPECT_THROW(store.Load(dir.File("short.idx"), dir.File("other.mul")), FileError);
    EXPECT_TRUE(std::ranges::equal(store.IndexImage(), good.Index));
    EXPECT_TRUE(std::ranges::equal(store.DataImage(), good.Data));
    EXPECT_EQ(store.Generation(), 1u);
}

// Files that are no statics files are refused from their type and size alone:
// nothing is read, so a FIFO does not block and a huge file costs no memory
// (a terabyte could not even be allocated).
// A large file read in parts on several threads is the file byte for byte,
// for any number of threads and a size that is no multiple of a part.
TEST(FileReading, AFileReadInPartsIsTheFileByteForByte) {
    TempDir dir;
    const std::string path = dir.File("large.bin");
    // Every 4 KiB numbered, so that a part read to the wrong place shows.
    ByteBuffer bytes((size_t{25} << 20) + 12345);
    // Each page is filled with page % 251 and then starts with its own page number. count keeps
    // the partial last page within bounds.
    for (size_t page = 0; page * 4096 < bytes.size(); ++page) {
        const size_t count = std::min<size_t>(4096, bytes.size() - page * 4096);
        std::memset(bytes.data() + page * 4096, static_cast<int>(page % 251), count);
        std::memcpy(bytes.data() + page * 4096, &page, std::min(count, sizeof page));
    }
    WriteWholeFile(path, bytes);
    // The same bytes must come back for one, two, three and eight threads, and a limit one byte
    // below the file's size throws FileReadError.
    for (unsigned threads : {1u, 2u, 3u, 8u}) {
        const ByteBuffer read = ReadWholeFile(path, NoSizeLimit, {.Threads = threads});
        ASSERT_EQ(read.size(), bytes.size());
        EXPECT_EQ(std::memcmp(read.data(), bytes.data(), bytes.size()), 0) << threads << " threads";
    }
    EXPECT_THROW(ReadWholeFile(path, bytes.size() - 1, {.Threads = 3}), FileReadError);
}

// A valid pair is loaded first. Each case then points index or data at a FIFO, a folder or a
// sparse file of a refused size, and expects the message to name that file and the reason. The
// good images must survive every refusal.
TEST(StaticsStoreLoad, RefusesFifosFoldersAndOversizedFilesUnread) {
    TempDir dir;
    StaticsBuilder good;
    good.Block(4, {A, B});
    good.WriteFiles(dir.File("good.idx"), dir.File("good.mul"));
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    constexpr uint64_t TiB = uint64_t{1} << 40;
    struct Case {
        const char* name;
        std::string index;
        std::string data;
        uint64_t sparseSize; // of the file that is not "good.*", when it is made here
        std::string reason;
    } cases[] = {
        {"FIFO as index", fifo, dir.File("good.mul"), 0, "not a regular file"},
        {"FIFO as data", dir.File("good.idx"), fifo, 0, "not a regular file"},
        {"folder as data", dir.File("good.idx"), dir.Path().string(), 0, "not a regular file"},
        {"2 GiB index", dir.File("2g.idx"), dir.File("good.mul"), uint64_t{2} << 30, "2147483648"},
        {"1 TiB index", dir.File("1t.idx"), dir.File("good.mul"), TiB, "1099511627776"},
        {"data one byte over 4 GiB", dir.File("good.idx"), dir.File("4g.mul"),
         (uint64_t{1} << 32) + 1, "4294967297 bytes"},
        {"1 TiB data", dir.File("good.idx"), dir.File("1t.mul"), TiB, "1099511627776 bytes"},
    };
    StaticsStore store;
    store.Load(dir.File("good.idx"), dir.File("good.mul"));
    test::HangGuard guard(30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file under test is whichever of the pair is not good.idx: the data file when the
        // index is good, the index otherwise.
        const std::string& hostile = c.index.ends_with("good.idx") ? c.data : c.index;
        // Where the file system cannot make a sparse file that large, the case is reported and
        // skipped rather than failed.
        if (c.sparseSize > 0 && !MakeSparseFile(hostile, c.sparseSize)) {
            std::cout << "skipped " << c.name << ": no sparse file of that size here\n";
            continue;
        }
        try {
            store.Load(c.index, c.data);
            ADD_FAILURE() << "accepted";
        } catch (const FileError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(hostile), std::string::npos) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
        // Each sparse file is removed after its case, so it does not stay in the folder.
        if (c.sparseSize > 0)
            std::filesystem::remove(hostile);
    }
    EXPECT_TRUE(std::ranges::equal(store.IndexImage(), good.Index));
    EXPECT_TRUE(std::ranges::equal(store.DataImage(), good.Data));
}

} // namespace
} // namespace morvane
