#pragma once
// Runs the built morvane-cli (its path comes from the MORVANE_CLI definition
// that the test's CMake target sets) and captures what it printed.

#include <cstdlib>
#include <string>
#include <sys/wait.h>

#include "support/temp_dir.h"

namespace morvane::test {

struct CliRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// The arguments are passed to the shell as they stand: quote paths with blanks.
inline CliRun RunCli(const TempDir& dir, const std::string& arguments) {
    const std::string out = dir.File("cli-stdout.txt");
    const std::string err = dir.File("cli-stderr.txt");
    const std::string command =
        std::string(MORVANE_CLI) + " " + arguments + " >" + out + " 2>" + err;
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(out), ReadText(err)};
}

} // namespace morvane::test
