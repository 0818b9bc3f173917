#pragma once
// The --index/--data and --map/--map-size options every statics command
// takes, and the optional --out-index/--out-data pair of the commands that
// write statics back.

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

#include "mapdata/pair_lock.h"
#include "mapdata/statics_store.h"

namespace morvane::cli {

struct StaticsPaths {
    std::string Index;
    std::string Data;
    std::string OutIndex;
    std::string OutData;
    // Set for the commands that write statics: they hold the pair's lock
    // from before Load until after Save, waiting for it up to WaitSeconds.
    bool Writing = false;
    int WaitSeconds = DefaultLockWaitSeconds;
    // --map N (0 or more) and --map-size W H (positive), as typed.
    std::optional<int32_t> MapNumber;
    std::vector<int32_t> MapSize;

    // The map the user named, for Load.
    MapChoice Map() const;
};

// Adds --index and --data (required), --map and --map-size (optional).
void AddInputOptions(CLI::App& command, StaticsPaths& paths);
// Adds --out-index and --out-data, which must be given together, and --wait;
// marks the command as one that writes statics.
void AddOutputOptions(CLI::App& command, StaticsPaths& paths);

// Refuses (usage error) two of the statics paths, or the statics paths and
// another file the command writes, that lead to one file.
void RefuseSameFile(const StaticsPaths& paths, const std::string& otherOutput = {});

// Loads the statics named by --index/--data as the map --map/--map-size name
// (a writing command first takes the pair locks until the program ends);
// reports what was done about an interrupted save and out-of-bounds entries
// on stderr.
void LoadStatics(const StaticsPaths& paths, StaticsStore& store);
// Says on stderr what was done about an interrupted save.
void ReportRecovery(const std::vector<std::string>& lines);
// Saves in place, or to the --out-* paths when given; progress on a terminal.
void SaveStatics(const StaticsPaths& paths, const StaticsStore& store);

// Adds --area X1 X2 Y1 Y2 (signed 32-bit decimal numbers).
CLI::Option* AddAreaOption(CLI::App& command, std::vector<int32_t>& area, bool required);

} // namespace morvane::cli
