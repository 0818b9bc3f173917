#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "mapdata/file_error.h"
#include "mapdata/settings_store.h"
#include "support/temp_dir.h"

namespace morvane {
namespace {

using test::ReadText;
using test::TempDir;
using test::WriteText;

TEST(SettingsStore, LivesInTheFolderItWasCreatedIn) {
    TempDir dir;
    TDaten plain(dir.Path().string());
    TDaten withSeparator(dir.Path().string() + "/");
    EXPECT_EQ(plain.SettingsDir, dir.Path().string() + "/");
    EXPECT_EQ(withSeparator.SettingsDir, plain.SettingsDir) << "no doubled separator";
    EXPECT_EQ(plain.SettingsFile.FileName(), dir.File("tarvo.ini"));
    TDaten root("/");
    EXPECT_EQ(root.SettingsFile.FileName(), "/tarvo.ini");

    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    TDaten current;
    std::filesystem::current_path(previous);
    EXPECT_EQ(current.SettingsDir, plain.SettingsDir);
}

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

    settings.WriteBool("Custom", "ViewArt", true);
    EXPECT_EQ(settings.ReadString("Custom", "ViewArt", ""), "1");
    settings.WriteBool("Custom", "ViewArt", false);
    EXPECT_EQ(settings.ReadString("Custom", "ViewArt", ""), "0");
}

TEST(SettingsStore, ReadsHandMadeFilesWithoutRegardToCase) {
    TempDir dir;
    WriteText(dir.File("tarvo.ini"), "; made by hand\n[files]\nostaidx0 = C:\\UO\\staidx0.mul\n"
                                     "\n[Custom]\nYPos=12a\n");
    TDaten settings(dir.Path().string());
    EXPECT_EQ(settings.ReadString("Files", "OStaidx0", ""), "C:\\UO\\staidx0.mul");
    EXPECT_EQ(settings.ReadString("CUSTOM", "ypos", "0"), "12a");

    // A write replaces the value in place and keeps every other key.
    settings.WriteString("Files", "OSTAIDX0", "/maps/Staidx0.mul");
    settings.WriteString("Export", "Filename", "out.scp");
    EXPECT_EQ(settings.ReadString("Files", "OStaidx0", ""), "/maps/Staidx0.mul");
    EXPECT_EQ(settings.ReadString("Custom", "YPos", ""), "12a");
    EXPECT_EQ(settings.ReadString("Export", "Filename", ""), "out.scp");
}

TEST(SettingsStore, ValuesAreReadAsAtMost2047Characters) {
    TempDir dir;
    TDaten settings(dir.Path().string());
    settings.WriteString("Files", "Art", std::string(3000, 'a'));
    EXPECT_EQ(settings.ReadString("Files", "Art", "").size(), 2047u);
}

TEST(SettingsStore, RefusedWriteNamesTheFileAndLeavesItAsItWas) {
    TempDir dir;
    const std::string file = dir.File("tarvo.ini");
    WriteText(file, "[Custom]\nYPos=1\n");
    ::chmod(file.c_str(), 0444);
    if (::access(file.c_str(), W_OK) == 0)
        GTEST_SKIP() << "running as a user who may write read-only files";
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
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + dir.File("tarvo.ini"));
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("tarvo.ini")));
}

} // namespace
} // namespace morvane
