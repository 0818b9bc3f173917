/*
 * Tests the filter file of IDs: ParseFilterText splits text into entries, WriteFilterFile stores a
 * list with CRLF after each entry, and ReadFilterFile reads one back, giving no value for a
 * missing file and throwing FileError for a file it refuses. The tests go from parsing alone, to
 * round trips on disk, to refusing FIFOs and oversize files.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "mainwindow/filter_file.h"
#include "mapdata/file_error.h"
#include "support/hang_guard.h"
#include "support/temp_dir.h"

namespace morvane {
namespace {

using Entries = std::vector<std::string>;

TEST(FilterFile, ReadsEveryKindOfLineEnd) {
    struct Case {
        std::string text;
        Entries entries;
    } cases[] = {
        {"", {}},
        {"16385\r\n20062\r\n", {"16385", "20062"}},
        {"16385\n20062", {"16385", "20062"}},
        {"16385\r20062\r", {"16385", "20062"}},
        {"a\r\n\r\nb\n\nc", {"a", "", "b", "", "c"}},
        {"\r\n", {""}},
        {" 16385 \r\n", {" 16385 "}},
        {std::string("16385\r\n200\0"
                     "62\r\n99\r\n",
                     17),
         {"16385", "200"}},
        {"x\n\r", {"x", ""}},
    };
    // CR, LF and CRLF each end an entry, a final line end adds no empty entry, blank lines stay as
    // empty entries and spaces are kept; a NUL byte ends the text, so only "16385" and "200" are
    // read, and in "x\n\r" the LF ends x while the lone CR ends an empty entry.
    for (const Case& c : cases)
        EXPECT_EQ(ParseFilterText(std::span(c.text.data(), c.text.size())), c.entries)
            << '"' << c.text << '"';
}

TEST(FilterFile, WritesCrLfAfterEveryEntryAndReadsItBack) {
    test::TempDir dir;
    const std::string path = dir.File("tarvofil.txt");
    EXPECT_FALSE(ReadFilterFile(path).has_value()) << "a missing file is no list";

    // The empty middle entry becomes a bare CRLF.
    WriteFilterFile(path, {"16385", "", "abc"});
    EXPECT_EQ(test::ReadText(path), "16385\r\n\r\nabc\r\n");
    EXPECT_EQ(ReadFilterFile(path), (Entries{"16385", "", "abc"}));

    WriteFilterFile(path, {});
    EXPECT_EQ(test::ReadText(path), "");
    EXPECT_EQ(ReadFilterFile(path), Entries{});

    // A path in a missing folder cannot be written and throws.
    EXPECT_THROW(WriteFilterFile(dir.File("missing/tarvofil.txt"), {"1"}), FileError);
}

// A filter file that is no list of IDs is refused before it is read: a FIFO
// blocked the editor forever, and a huge file of blank lines became millions
// of entries.
TEST(FilterFile, RefusesAFifoAndAFileOverOneMebibyteUnread) {
    test::TempDir dir;
    const std::string fifo = dir.File("fifo.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = dir.File("big.txt");
    // 2^20 + 1 newline bytes, one over the limit.
    test::WriteText(big, std::string((1 << 20) + 1, '\n'));
    struct Case {
        std::string path;
        std::string reason;
    } cases[] = {
        {fifo, fifo + ": not a regular file"},
        {big, big + ": it has 1048577 bytes, more than the 1048576 it may have"},
    };
    test::HangGuard guard(30);
    for (const Case& c : cases) {
        try {
            ReadFilterFile(c.path);
            ADD_FAILURE() << "accepted " << c.path;
        } catch (const FileError& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
    }
    // Exactly 1 MiB is still read.
    const std::string edge = dir.File("edge.txt");
    // The 7 bytes of "16385\r\n" plus 2^20 - 7 newlines make exactly 2^20 bytes.
    test::WriteText(edge, "16385\r\n" + std::string((1 << 20) - 7, '\n'));
    std::optional<Entries> entries = ReadFilterFile(edge);
    ASSERT_TRUE(entries.has_value());
    // "16385" plus one empty entry per newline after it: 1 + 1048569 = 1048570.
    EXPECT_EQ(entries->size(), size_t{1} + (1 << 20) - 7);
    EXPECT_EQ(entries->front(), "16385");
}

} // namespace
} // namespace morvane
