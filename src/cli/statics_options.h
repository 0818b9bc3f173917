#pragma once
// The --index/--data options every statics command takes, and the optional
// --out-index/--out-data pair of the commands that write statics back.

#include <CLI/CLI.hpp>
#include <string>

#include "mapdata/statics_store.h"

namespace morvane::cli {

struct StaticsPaths {
    std::string Index;
    std::string Data;
    std::string OutIndex;
    std::string OutData;
};

// Adds --index and --data (required).
void AddInputOptions(CLI::App& command, StaticsPaths& paths);
// Adds --out-index and --out-data, which must be given together.
void AddOutputOptions(CLI::App& command, StaticsPaths& paths);

// Loads the statics named by --index/--data; reports out-of-bounds entries on stderr.
void LoadStatics(const StaticsPaths& paths, StaticsStore& store);
// Saves in place, or to the --out-* paths when given; progress on a terminal.
void SaveStatics(const StaticsPaths& paths, const StaticsStore& store);

// Adds --area X1 X2 Y1 Y2 (signed 32-bit decimal numbers).
CLI::Option* AddAreaOption(CLI::App& command, std::vector<int32_t>& area, bool required);

} // namespace morvane::cli
