// morvane-cli's own options and its manual page, run as the built program.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "support/cli_run.h"
#include "support/manual_page.h"

namespace morvane::test {
namespace {

TEST(CliVersion, PrintsTheProjectVersionAndExitsWithoutACommand) {
    TempDir dir;
    for (const std::string arguments : {"--version", "--version info"}) {
        SCOPED_TRACE(arguments);
        CliRun run = RunCli(dir, arguments);
        EXPECT_EQ(run.Status, 0);
        EXPECT_EQ(run.Out, "morvane-cli " MORVANE_VERSION "\n");
        EXPECT_EQ(run.Err, "");
    }
}

TEST(CliVersion, IsListedInTheHelp) {
    TempDir dir;
    CliRun run = RunCli(dir, "--help");
    EXPECT_EQ(run.Status, 0);
    EXPECT_TRUE(OptionsListed(run.Out).contains("--version")) << run.Out;
}

// The subcommand names under "Subcommands:" in the top-level help.
std::vector<std::string> Subcommands(const std::string& help) {
    std::vector<std::string> names;
    std::istringstream lines(help.substr(help.find("Subcommands:")));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line) && !line.empty())
        names.push_back(
            line.substr(line.find_first_not_of(' '),
                        line.find(' ', line.find_first_not_of(' ')) - line.find_first_not_of(' ')));
    return names;
}

// Every command has a paragraph in the manual page whose head starts with its
// name and names each of its options, so the page cannot fall behind the program.
TEST(CliManualPage, DescribesEveryCommandWithEveryOption) {
    TempDir dir;
    const std::vector<std::string> heads = ManualPageHeads(MORVANE_CLI_MANUAL);
    CliRun top = RunCli(dir, "--help");
    ASSERT_EQ(top.Status, 0);
    const std::vector<std::string> commands = Subcommands(top.Out);
    ASSERT_FALSE(commands.empty()) << top.Out;

    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        auto head = std::find_if(heads.begin(), heads.end(), [&](const std::string& line) {
            return line.starts_with(command + " ") || line == command;
        });
        if (head == heads.end()) {
            ADD_FAILURE() << "no paragraph for the command";
            continue;
        }
        CliRun help = RunCli(dir, command + " --help");
        ASSERT_EQ(help.Status, 0);
        for (const std::string& option : OptionsListed(help.Out)) {
            if (option == "-h" || option == "--help")
                continue;
            EXPECT_TRUE(HeadNames(*head, option)) << option << " missing from: " << *head;
        }
    }
    for (const std::string& option : OptionsListed(top.Out)) {
        SCOPED_TRACE(option);
        EXPECT_TRUE(std::any_of(heads.begin(), heads.end(),
                                [&](const std::string& head) { return HeadNames(head, option); }));
    }
}

} // namespace
} // namespace morvane::test
