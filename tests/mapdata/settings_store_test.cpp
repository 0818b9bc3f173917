/*
 * Tests for TDaten, the settings store that reads and writes tarvo.ini in a given folder or in the
 * current one. Reads fall back to the caller's default when the file, section or key is missing,
 * when the value does not parse, or when the file is not a regular file, and reads never create
 * the file. A write changes one key's value in place, adds a missing key to its section or a
 * missing section at the end, and keeps every other byte and the file's line-end style. A refused
 * write throws FileError naming the file. Each test makes its own TempDir, so tests share no
 * files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "mapdata/file_error.h"
#include "mapdata/settings_store.h"
#include "support/hang_guard.h"
#include "support/temp_dir.h"

namespace morvane {
namespace {

using test::ReadText;
using test::TempDir;
using test::WriteText;

// The constructor adds a separator only when the folder lacks one, so "dir" and "dir/" give the
// same SettingsDir, and the root "/" yields "/tarvo.ini" rather than "//tarvo.ini".
TEST(SettingsStore, LivesInTheFolderItWasCreatedIn) {
    TempDir dir;
    TDaten plain(dir.Path().string());
    TDaten withSeparator(dir.Path().string() + "/");
    EXPECT_EQ(plain.SettingsDir, dir.Path().string() + "/");
    EXPECT_EQ(withSeparator.SettingsDir, plain.SettingsDir) << "no doubled separator";
    EXPECT_EQ(plain.SettingsFile.FileName(), dir.File("tarvo.ini"));
    TDaten root("/");
    EXPECT_EQ(root.SettingsFile.FileName(), "/tarvo.ini");

    // The default constructor takes the working folder current at construction time. The folder is
    // restored right after construction so later tests run where they started, and the comparison
    // shows the store kept the path it saw when it was built.
    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    TDaten current;
    std::filesystem::current_path(previous);
    EXPECT_EQ(current.SettingsDir, plain.SettingsDir);
}

// Reads of a file that does not exist return their defaults and leave the folder untouched. The
// first write creates the file holding only the section and key written, which is why no "Files"
// text appears.
TEST(SettingsStore, MissingFileGivesDefaultsAndFirstWriteCreatesJustThatKey) {
    TempDir dir;
    TDaten settings(dir.Path().string());
    EXPECT_EQ(settings.ReadString("Files", "OStaidx0", ""), "");
    EXPECT_EQ(settings.ReadString("Custom", "YPos", "0"), "0");
    EXPECT_EQ(settings.ReadInteger("Custom", "XPos1", 0), 0);
    EXPECT_TRUE(settings.ReadBool("Custom", "ViewArt", true));
    EXPECT_FALSE(std::filesystem::exists(dir.File("tarvo.ini"))) << "reads create nothing";

    settings.WriteString("Custom", "YPos", "1500");
    std::string text = ReadText(dir.File("tarvo.ini"));
    EXPECT_NE(text.find("[Custom]"), std::string::npos) << text;
    EXPECT_NE(text.find("YPos=1500"), std::string::npos) << text;
    EXPECT_EQ(text.find("Files"), std::string::npos) << text;
}

// ReadInteger accepts a signed decimal, a 0x hex prefix and a $ hex prefix, so "0x10" gives 16 and
// "$1F" gives 31. Trailing junk such as "12a", an empty value and a missing key all give the
// default 77.
TEST(SettingsStore, ReadsIntegersAndBooleansByTheirEncodings) {
    TempDir dir;
    WriteText(dir.File("tarvo.ini"), "[Custom]\r\n"
                                     "Hex=0x10\r\nDollar=$1F\r\nNegative=-5\r\nBad=12a\r\n"
                                     "Empty=\r\nZero=0\r\nTwo=2\r\nYes=yes\r\n");
    TDaten settings(dir.Path().string());
    struct IntegerCase {
        const char* key;
        int32_t value;
    } integers[] = {{"Hex", 16}, {"Dollar", 31}, {"Negative", -5},
                    {"Bad", 77}, {"Empty", 77},  {"Missing", 77}};
    for (const IntegerCase& c : integers)
        EXPECT_EQ(settings.ReadInteger("Custom", c.key, 77), c.value) << c.key;

    struct BoolCase {
        const char* key;
        bool value;
    } bools[] = {{"Zero", false}, {"Two", true}, {"Yes", true}, {"Empty", true}, {"Missing", true}};
    for (const BoolCase& c : bools)
        EXPECT_EQ(settings.ReadBool("Custom", c.key, true), c.value) << c.key;
    EXPECT_FALSE(settings.ReadBool("Custom", "Yes", false));

    // WriteBool stores the digits 1 and 0, which ReadString then returns as text.
    settings.WriteBool("Custom", "ViewArt", true);
    EXPECT_EQ(settings.ReadString("Custom", "ViewArt", ""), "1");
    settings.WriteBool("Custom", "ViewArt", false);
    EXPECT_EQ(settings.ReadString("Custom", "ViewArt", ""), "0");
}

// Section and key names match without regard to case, lines starting with ';' and blank lines are
// skipped, and the spaces around '=' belong to neither key nor value.
TEST(SettingsStore, ReadsHandMadeFilesWithoutRegardToCase) {
    TempDir dir;
    WriteText(dir.File("tarvo.ini"), "; made by hand\n[files]\nostaidx0 = C:\\UO\\staidx0.mul\n"
                                     "\n[Custom]\nYPos=12a\n");
    TDaten settings(dir.Path().string());
    EXPECT_EQ(settings.ReadString("Files", "OStaidx0", ""), "C:\\UO\\staidx0.mul");
    // A value that is no integer is still returned whole by ReadString.
    EXPECT_EQ(settings.ReadString("CUSTOM", "ypos", "0"), "12a");

    // A write replaces the value in place and keeps every other key.
    settings.WriteString("Files", "OSTAIDX0", "/maps/Staidx0.mul");
    // A section that does not exist yet is added by the write, and the read that follows finds it.
    settings.WriteString("Export", "Filename", "out.scp");
    EXPECT_EQ(settings.ReadString("Files", "OStaidx0", ""), "/maps/Staidx0.mul");
    EXPECT_EQ(settings.ReadString("Custom", "YPos", ""), "12a");
    EXPECT_EQ(settings.ReadString("Export", "Filename", ""), "out.scp");
}

// Writing a 3000-character value succeeds, but ReadString returns only its first 2047 characters.
TEST(SettingsStore, ValuesAreReadAsAtMost2047Characters) {
    TempDir dir;
    TDaten settings(dir.Path().string());
    settings.WriteString("Files", "Art", std::string(3000, 'a'));
    EXPECT_EQ(settings.ReadString("Files", "Art", "").size(), 2047u);
}

// After chmod 0444, access decides whether this user can still write. If it can, as root can, the
// refusal cannot be provoked and the test is skipped.
TEST(SettingsStore, RefusedWriteNamesTheFileAndLeavesItAsItWas) {
    TempDir dir;
    const std::string file = dir.File("tarvo.ini");
    WriteText(file, "[Custom]\nYPos=1\n");
    ::chmod(file.c_str(), 0444);
    if (::access(file.c_str(), W_OK) == 0)
        GTEST_SKIP() << "running as a user who may write read-only files";
    // The refused write throws FileError with the full path in its message. Both the bytes on disk
    // and the value read back stay at "1".
    TDaten settings(dir.Path().string());
    try {
        settings.WriteString("Custom", "YPos", "2");
        ADD_FAILURE() << "the write was not refused";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + file);
    }
    EXPECT_EQ(ReadText(file), "[Custom]\nYPos=1\n");
    EXPECT_EQ(settings.ReadString("Custom", "YPos", ""), "1");
}

// The constructor accepts a folder that does not exist. The write then fails with the path of
// tarvo.ini inside that folder, and reads still give defaults.
TEST(SettingsStore, WriteIntoAMissingFolderIsRefused) {
    TempDir dir;
    TDaten settings(dir.File("missing"));
    try {
        settings.WriteBool("Custom", "ViewArt", true);
        ADD_FAILURE() << "the write was not refused";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + dir.File("missing/tarvo.ini"));
    }
    EXPECT_TRUE(settings.ReadBool("Custom", "ViewArt", true));
}

// A directory named tarvo.ini makes every read return its default. A write fails with ": not a
// regular file" after the path, and the directory stays in place.
TEST(SettingsStore, AFolderInPlaceOfTheFileGivesDefaultsAndRefusesWrites) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("tarvo.ini"));
    TDaten settings(dir.Path().string());
    EXPECT_EQ(settings.ReadString("Files", "Art", "none"), "none");
    EXPECT_TRUE(settings.ReadBool("Custom", "ViewArt", true));
    try {
        settings.WriteString("Files", "Art", "x");
        ADD_FAILURE() << "the write was not refused";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Unable to write to " + dir.File("tarvo.ini") + ": not a regular file");
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("tarvo.ini")));
}

// A hand-made file in either line-end style: comments, blank lines, a line
// that is no key, odd spacing, a Latin-1 path and no line end at the end.
std::string HandMadeSettings(const std::string& n) {
    // The file begins with three bytes ahead of the first comment, and n is used for every line
    // end. This lets the expected text after writes be compared byte for byte in both styles.
    return "\xEF\xBB\xBF; my settings" + n + "[Files]" + n + "Art = /uo/art.mul  " + n +
           "OStaidx0=/uo/caf\xE9/staidx0.mul" + n + n + "# old paths" + n + "just a note" + n +
           "[Custom]" + n + "  YPos\t=\t0x10" + n + "XPos=7";
}

// Each pass checks the exact file text after four writes. A changed value keeps the spacing and
// trailing blanks around it. The new Artidx lands right after OStaidx0, the last key line of
// [Files], ahead of the blank line and the notes. XPos, on the last line with no line end, gains
// one. [Export] is appended after a blank line. Every added line end uses the file's own n.
TEST(SettingsStore, AWriteChangesOnlyItsKeysLineAndKeepsEveryOtherByte) {
    for (const std::string n : {"\r\n", "\n"}) {
        SCOPED_TRACE(n == "\n" ? "LF" : "CRLF");
        TempDir dir;
        const std::string file = dir.File("tarvo.ini");
        WriteText(file, HandMadeSettings(n));
        TDaten settings(dir.Path().string());
        // The \xE9 byte comes back unchanged, so values pass through as raw bytes.
        EXPECT_EQ(settings.ReadString("Files", "OStaidx0", ""), "/uo/caf\xE9/staidx0.mul");
        EXPECT_EQ(settings.ReadString("files", "ART", ""), "/uo/art.mul");
        EXPECT_EQ(settings.ReadInteger("Custom", "YPos", 0), 16);

        settings.WriteString("files", "ART", "/maps/art.mul");
        settings.WriteString("Custom", "XPos", "8"); // the last line, without line end
        settings.WriteString("Files", "Artidx", "/maps/artidx.mul");
        settings.WriteString("Export", "Unix", "1");
        const std::string expected =
            "\xEF\xBB\xBF; my settings" + n + "[Files]" + n + "Art = /maps/art.mul  " + n +
            "OStaidx0=/uo/caf\xE9/staidx0.mul" + n + "Artidx=/maps/artidx.mul" + n + n +
            "# old paths" + n + "just a note" + n + "[Custom]" + n + "  YPos\t=\t0x10" + n +
            "XPos=8" + n + n + "[Export]" + n + "Unix=1" + n;
        EXPECT_EQ(ReadText(file), expected);
        EXPECT_EQ(settings.ReadString("Files", "Artidx", ""), "/maps/artidx.mul");
        EXPECT_EQ(settings.ReadBool("Export", "Unix", false), true);
    }
}

// Writing values the keys already hold must not touch the file at all. The inode is the same, so
// the file was not replaced by a new one, and its bytes are identical.
TEST(SettingsStore, WritingTheValueAKeyHoldsLeavesTheFileAlone) {
    TempDir dir;
    const std::string file = dir.File("tarvo.ini");
    WriteText(file, HandMadeSettings("\r\n"));
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    TDaten settings(dir.Path().string());
    settings.WriteString("Custom", "YPos", "0x10");
    settings.WriteString("Files", "OStaidx0", "/uo/caf\xE9/staidx0.mul");
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
    EXPECT_EQ(ReadText(file), HandMadeSettings("\r\n"));
}

// A key ahead of the first section header belongs to no section. Of the two sections [Files] and
// [FILES], only the first one's Art is read and replaced. YPos goes straight after the empty
// [Custom] header, ahead of the later [FILES].
TEST(SettingsStore, TheFirstLineOfAKeyCountsAndKeysOutsideSectionsAreNone) {
    TempDir dir;
    const std::string file = dir.File("tarvo.ini");
    WriteText(file, "Art=nowhere\n[Files]\nArt=first\n[Custom]\n[FILES]\nart=second\n");
    TDaten settings(dir.Path().string());
    EXPECT_EQ(settings.ReadString("Files", "Art", ""), "first");
    EXPECT_FALSE(settings.HasKey("Custom", "Art"));
    settings.WriteString("Files", "Art", "new");
    settings.WriteString("Custom", "YPos", "1");
    EXPECT_EQ(ReadText(file),
              "Art=nowhere\n[Files]\nArt=new\n[Custom]\nYPos=1\n[FILES]\nart=second\n");
}

// A value with a line break would add new lines, here a whole section, to the file. The write is
// therefore refused with FileError, and the file keeps its bytes.
TEST(SettingsStore, AValueWithALineBreakIsRefusedAndWritesNothing) {
    TempDir dir;
    const std::string file = dir.File("tarvo.ini");
    WriteText(file, "[Files]\nArt=a\n");
    TDaten settings(dir.Path().string());
    EXPECT_THROW(settings.WriteString("Files", "Art", "b\n[Custom]\nYPos=9"), FileError);
    EXPECT_EQ(ReadText(file), "[Files]\nArt=a\n");
}

// A settings file that is no settings file (a FIFO would block forever, a huge
// one would be read whole) gives every read its default at once and refuses
// every write, naming the reason; it is left as it is.
TEST(SettingsStore, AFifoOrAnOversizedFileGivesDefaultsAndRefusesWrites) {
    // Each case builds a tarvo.ini that must be refused, together with the reason its error
    // message must contain.
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        std::string reason;
    } cases[] = {
        {"FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
         "not a regular file"},
        {"one byte over 1 MiB",
         [](const std::string& path) {
             const std::string head = "[Files]\nArt=big\n";
             // The newline padding brings the file to exactly 2^20 + 1 = 1048577 bytes, one more
             // than the limit.
             WriteText(path, head + std::string((1 << 20) + 1 - head.size(), '\n'));
         },
         "it has 1048577 bytes, more than the 1048576"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string file = dir.File("tarvo.ini");
        c.make(file);
        TDaten settings(dir.Path().string());
        test::HangGuard guard(30);
        EXPECT_EQ(settings.ReadString("Files", "Art", "none"), "none");
        try {
            settings.WriteString("Files", "Art", "x");
            ADD_FAILURE() << "the write was not refused";
        } catch (const FileError& error) {
            // rfind from position 0 tests for a prefix: the message must start with "Unable to
            // write to <path>: " and also contain the case's reason.
            EXPECT_EQ(std::string(error.what()).rfind("Unable to write to " + file + ": ", 0), 0u)
                << error.what();
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
    }
    // Exactly 1 MiB is still a settings file.
    TempDir dir;
    // Padding to exactly 1048576 bytes shows the limit is inclusive: such a file is still read,
    // and the key yields "edge".
    const std::string head = "[Files]\nArt=edge\n";
    WriteText(dir.File("tarvo.ini"), head + std::string((1 << 20) - head.size(), '\n'));
    EXPECT_EQ(TDaten(dir.Path().string()).ReadString("Files", "Art", ""), "edge");
}

} // namespace
} // namespace morvane
