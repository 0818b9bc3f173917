#include <gtest/gtest.h>

#include "mainwindow/filter_file.h"
#include "mapdata/file_error.h"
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
    for (const Case& c : cases)
        EXPECT_EQ(ParseFilterText(std::span(c.text.data(), c.text.size())), c.entries)
            << '"' << c.text << '"';
}

TEST(FilterFile, WritesCrLfAfterEveryEntryAndReadsItBack) {
    test::TempDir dir;
    const std::string path = dir.File("tarvofil.txt");
    EXPECT_FALSE(ReadFilterFile(path).has_value()) << "a missing file is no list";

    WriteFilterFile(path, {"16385", "", "abc"});
    EXPECT_EQ(test::ReadText(path), "16385\r\n\r\nabc\r\n");
    EXPECT_EQ(ReadFilterFile(path), (Entries{"16385", "", "abc"}));

    WriteFilterFile(path, {});
    EXPECT_EQ(test::ReadText(path), "");
    EXPECT_EQ(ReadFilterFile(path), Entries{});

    EXPECT_THROW(WriteFilterFile(dir.File("missing/tarvofil.txt"), {"1"}), FileError);
}

} // namespace
} // namespace morvane
