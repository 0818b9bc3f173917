#pragma once
// The subcommands of morvane-cli, each group registering itself on the app.

#include <CLI/CLI.hpp>

namespace morvane::cli {

// Exit statuses: 0 success, 1 the operation failed, 2 usage error.
inline constexpr int ExitSuccess = 0;
inline constexpr int ExitFailure = 1;
inline constexpr int ExitUsage = 2;

// A failure whose message goes to stderr with exit status 1.
struct CommandFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Accepts only signed 32-bit decimal integers (no hexadecimal, no fractions).
extern const CLI::Validator DecimalInteger;

// info, list, compact, sample
void RegisterStaticsCommands(CLI::App& app, int& status);
// clean, export, remove
void RegisterAreaCommands(CLI::App& app, int& status);
// import, move
void RegisterScriptCommands(CLI::App& app, int& status);
// art
void RegisterArtCommand(CLI::App& app, int& status);
// render
void RegisterRenderCommand(CLI::App& app, int& status);

} // namespace morvane::cli
