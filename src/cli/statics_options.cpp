#include "cli/statics_options.h"

#include "cli/commands.h"

#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace morvane::cli {

void AddInputOptions(CLI::App& command, StaticsPaths& paths) {
    command.add_option("--index", paths.Index, "statics index file (Staidx0.mul)")->required();
    command.add_option("--data", paths.Data, "statics data file (Statics0.mul)")->required();
}

void AddOutputOptions(CLI::App& command, StaticsPaths& paths) {
    auto* outIndex =
        command.add_option("--out-index", paths.OutIndex, "write the index file here instead");
    auto* outData =
        command.add_option("--out-data", paths.OutData, "write the data file here instead");
    outIndex->needs(outData);
    outData->needs(outIndex);
}

void LoadStatics(const StaticsPaths& paths, StaticsStore& store) {
    // Each command makes one edit and saves it: nothing to undo, so the
    // journal keeps no history beyond the edit it is making.
    store.SetJournalBudget(0);
    LoadReport report = store.Load(paths.Index, paths.Data);
    if (report.OutOfBoundsEntries > 0)
        std::cerr << "warning: " << report.OutOfBoundsEntries
                  << " index entries run past the end of the data file or are not whole records;"
                     " only their whole records inside the file are used\n";
}

void SaveStatics(const StaticsPaths& paths, const StaticsStore& store) {
    const bool elsewhere = !paths.OutIndex.empty();
    const std::string& index = elsewhere ? paths.OutIndex : paths.Index;
    const std::string& data = elsewhere ? paths.OutData : paths.Data;
    SaveProgress progress;
    int shown = -1;
    if (::isatty(STDERR_FILENO)) {
        const uint32_t last = store.Geometry().BlockCount() - 1;
        progress = [&shown, last](uint32_t block) {
            int percent = static_cast<int>(uint64_t{block} * 100 / last);
            if (percent != shown) {
                shown = percent;
                std::fprintf(stderr, "\rsaving %3d%%", percent);
                if (percent == 100)
                    std::fputc('\n', stderr);
            }
        };
    }
    store.Save(index, data, progress);
}

CLI::Option* AddAreaOption(CLI::App& command, std::vector<int32_t>& area, bool required) {
    auto* option = command.add_option("--area", area, "X1 X2 Y1 Y2, inclusive map cells")
                       ->expected(4)
                       ->type_name("X1 X2 Y1 Y2")
                       ->check(DecimalInteger);
    if (required)
        option->required();
    return option;
}

} // namespace morvane::cli
