#pragma once
// Runs the built programs and captures what they printed: morvane-cli's path
// comes from the MORVANE_CLI definition that the test's CMake target sets.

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

// Runs a built program. The arguments are passed to the shell as they stand:
// quote paths with blanks.
inline CliRun RunProgram(const TempDir& dir, const std::string& program,
                         const std::string& arguments) {
    const std::string out = dir.File("cli-stdout.txt");
    const std::string err = dir.File("cli-stderr.txt");
    const std::string command = program + " " + arguments + " >" + out + " 2>" + err;
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(out), ReadText(err)};
}

#ifdef MORVANE_CLI
// With a timeout, a run still going after that many seconds is killed (and its
// Status is not 0, 1 or 2).
inline CliRun RunCli(const TempDir& dir, const std::string& arguments,
                     unsigned timeoutSeconds = 0) {
    if (timeoutSeconds > 0)
        return RunProgram(dir,
                          "timeout -s KILL " + std::to_string(timeoutSeconds) + " " + MORVANE_CLI,
                          arguments);
    return RunProgram(dir, MORVANE_CLI, arguments);
}
#endif

} // namespace morvane::test
