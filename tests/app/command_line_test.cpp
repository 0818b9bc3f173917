// The editor's --version and --help, and its manual page.

#include <gtest/gtest.h>

#include <algorithm>

#include "support/cli_run.h"
#include "support/manual_page.h"

namespace morvane::test {
namespace {

CliRun RunEditor(const TempDir& dir, const std::string& arguments) {
    return RunProgram(dir, MORVANE_EDITOR, arguments);
}

// Every spelling of the option must exit with status 0 and print exactly one line of name and
// version, with nothing else on standard output.
TEST(EditorCommandLine, VersionIsPrintedWithoutStartingTheEditor) {
    TempDir dir;
    // -reverse is one of Qt's own options, not a bundle of -r, -e, -v, ...
    for (const std::string arguments : {"--version", "-v", "-reverse --version"}) {
        // SCOPED_TRACE tags any failure with the arguments that caused it.
        SCOPED_TRACE(arguments);
        CliRun run = RunEditor(dir, arguments);
        EXPECT_EQ(run.Status, 0);
        EXPECT_EQ(run.Out, "morvane " MORVANE_VERSION "\n");
    }
}

TEST(EditorCommandLine, HelpListsTheOptionsAndNamesTheSettingsFile) {
    TempDir dir;
    // The same three spellings as the version test, with -reverse again checking that Qt's own
    // options are passed over.
    for (const std::string arguments : {"--help", "-h", "-reverse --help"}) {
        SCOPED_TRACE(arguments);
        CliRun run = RunEditor(dir, arguments);
        EXPECT_EQ(run.Status, 0);
        EXPECT_TRUE(run.Out.starts_with("Usage: morvane [options]\n")) << run.Out;
        const std::set<std::string> options = OptionsListed(run.Out);
        EXPECT_TRUE(options.contains("--version")) << run.Out;
        EXPECT_TRUE(options.contains("--help")) << run.Out;
        EXPECT_NE(run.Out.find("tarvo.ini"), std::string::npos) << run.Out;
    }
}

// Ties the manual to --help: any option that --help lists but no manual heading names fails the
// test.
TEST(EditorManualPage, DescribesEveryOption) {
    TempDir dir;
    const std::vector<std::string> heads = ManualPageHeads(MORVANE_EDITOR_MANUAL);
    CliRun help = RunEditor(dir, "--help");
    ASSERT_EQ(help.Status, 0);
    const std::set<std::string> options = OptionsListed(help.Out);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(options.empty()) << help.Out;
    for (const std::string& option : options) {
        SCOPED_TRACE(option);
        EXPECT_TRUE(std::any_of(heads.begin(), heads.end(),
                                [&](const std::string& head) { return HeadNames(head, option); }));
    }
}

} // namespace
} // namespace morvane::test
