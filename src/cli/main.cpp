// morvane-cli: the editor's work on statics, art and script files, for scripts.

#include <iostream>

#include "cli/commands.h"

int main(int argc, char** argv) {
    using namespace morvane::cli;
    CLI::App app{"Morvane: edit the static items of a game map's statics files"};
    app.set_version_flag("--version", "morvane-cli " MORVANE_VERSION);
    // Exactly one subcommand, so exactly one callback runs.
    app.require_subcommand(1);
    int status = ExitSuccess;
    RegisterStaticsCommands(app, status);
    RegisterAreaCommands(app, status);
    RegisterScriptCommands(app, status);
    RegisterArtCommand(app, status);
    RegisterRenderCommand(app, status);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // app.exit prints help, the version or the parse error; only the first two return 0. A
        // RequiredError thrown from a callback also ends up here, with status 2.
        int code = app.exit(error);
        return code == 0 ? ExitSuccess : ExitUsage;
    } catch (const std::exception& error) {
        std::cerr << "morvane-cli: " << error.what() << "\n";
        return ExitFailure;
    }
    return status;
}
