#pragma once
// The editor's command line: --version and --help, answered before the
// application connects to a display, so that they work without one.

#include <optional>

namespace morvane {

// Prints the version or the help on stdout when the arguments ask for one and
// returns the exit status; returns nothing when the editor is to start. Every
// other argument is left to QApplication as before (-platform, -style, ...).
std::optional<int> AnswerInformationOptions(int argc, char* argv[], const char* version);

} // namespace morvane
