/*
 * Builds the command-line options that every statics command shares into one StaticsPaths, and
 * runs the load and save around each command. AddInputOptions and AddOutputOptions fill the same
 * StaticsPaths while CLI11 parses, and the preparse callback of AddOutputOptions marks it as
 * Writing. LoadStatics checks the paths with RefuseSameFile before opening anything, then for a
 * writing command takes the pair locks and keeps them until the program ends, so they still hold
 * during SaveStatics. SaveStatics writes to the --out-* pair when it is given and otherwise back
 * in place.
 */
#include "cli/statics_options.h"

#include "cli/commands.h"
#include "mapdata/pair_commit.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <unistd.h>

namespace morvane::cli {

namespace {

// After DecimalInteger: a number at least as large as the least allowed.
CLI::Validator AtLeast(int32_t least, const std::string& what) {
    // The value is parsed with stoll, which relies on DecimalInteger having accepted the text
    // first, so this check must come after it. An empty result lets the value pass: --map -1 gives
    // "the map number is 0 or more, not -1".
    return CLI::Validator(
        [least, what](std::string& text) -> std::string {
            if (std::stoll(text) < least)
                return what + ", not " + text;
            return {};
        },
        "");
}

} // namespace

void AddInputOptions(CLI::App& command, StaticsPaths& paths) {
    command.add_option("--index", paths.Index, "statics index file (Staidx0.mul)")->required();
    command.add_option("--data", paths.Data, "statics data file (Statics0.mul)")->required();
    command
        .add_option("--map", paths.MapNumber,
                    "map number (default: the number in the index file's name, else 0)")
        ->type_name("N")
        ->check(DecimalInteger)
        ->check(AtLeast(0, "the map number is 0 or more"));
    // Each of the two values only has to be at least 1; the help text asks for multiples of 8, but
    // no check here enforces that.
    command
        .add_option("--map-size", paths.MapSize,
                    "map width and height in cells, multiples of 8 (default: from the index "
                    "file's size)")
        ->expected(2)
        ->type_name("W H")
        ->check(DecimalInteger)
        ->check(AtLeast(1, "the width and the height are positive multiples of 8"));
}

// Options left unset keep MapChoice's defaults, and --map-size counts only when it holds exactly
// two values.
MapChoice StaticsPaths::Map() const {
    MapChoice choice;
    if (MapNumber)
        choice.MapNumber = static_cast<uint32_t>(*MapNumber);
    if (MapSize.size() == 2) {
        choice.Width = static_cast<uint32_t>(MapSize[0]);
        choice.Height = static_cast<uint32_t>(MapSize[1]);
    }
    return choice;
}

void AddOutputOptions(CLI::App& command, StaticsPaths& paths) {
    auto* outIndex =
        command.add_option("--out-index", paths.OutIndex, "write the index file here instead");
    auto* outData =
        command.add_option("--out-data", paths.OutData, "write the data file here instead");
    // Each of the pair needs the other, so giving only one of them is a usage error.
    outIndex->needs(outData);
    outData->needs(outIndex);
    command
        .add_option("--wait", paths.WaitSeconds,
                    "wait up to SECONDS for another program writing the same files")
        ->type_name("SECONDS")
        ->capture_default_str()
        ->check(CLI::Range(0, 24 * 3600));
    // This runs only when this subcommand is on the command line, so only writing commands set
    // Writing and take locks in LoadStatics.
    command.preparse_callback([&paths](size_t) { paths.Writing = true; });
}

void RefuseSameFile(const StaticsPaths& paths, const std::string& otherOutput) {
    struct Named {
        const char* Option;
        const std::string& Path;
    };
    // The order of this list matters: allowed() tests these indices.
    const Named files[] = {{"--index", paths.Index},
                           {"--data", paths.Data},
                           {"--out-index", paths.OutIndex},
                           {"--out-data", paths.OutData},
                           {"--out", otherOutput}};
    // An output may be its own input (--out-index naming --index), nothing else.
    auto allowed = [](size_t a, size_t b) { return (a == 0 && b == 2) || (a == 1 && b == 3); };
    // All 10 pairs are checked. For example, --index against --out-index (0, 2) is allowed, so a
    // pair can be rewritten in place, while --index against --data (0, 1) is refused. Any empty
    // path, such as an --out-* or --out that was not given, is skipped.
    for (size_t a = 0; a < std::size(files); ++a)
        for (size_t b = a + 1; b < std::size(files); ++b)
            if (!files[a].Path.empty() && !files[b].Path.empty() && !allowed(a, b) &&
                IsSameFile(files[a].Path, files[b].Path))
                throw CLI::ValidationError(std::string(files[a].Option) + " and " +
                                           files[b].Option + " name the same file (" +
                                           files[b].Path + "); nothing was touched");
}

void ReportRecovery(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        std::cerr << "morvane-cli: " << line << "\n";
}

void LoadStatics(const StaticsPaths& paths, StaticsStore& store) {
    RefuseSameFile(paths);
    if (paths.Writing) {
        // Held until the program ends, so that nobody writes between Load and
        // Save. The list is made after the first lock, so that it is gone
        // before the lock's own bookkeeping at exit.
        for (const std::string* index : {&paths.Index, &paths.OutIndex}) {
            // With no --out-index only the input index is locked; with one, both the source index
            // and the destination index are locked.
            if (index->empty())
                continue;
            auto lock = std::make_unique<PairLock>(*index, LockMode::Exclusive, paths.WaitSeconds);
            static std::vector<std::unique_ptr<PairLock>> held;
            held.push_back(std::move(lock));
        }
    }
    // Each command makes one edit and saves it: nothing to undo, so the
    // journal keeps no history beyond the edit it is making.
    store.SetJournalBudget(0);
    // Problems that Load reports do not stop the command; they only appear on stderr, and loading
    // goes on.
    LoadReport report = store.Load(paths.Index, paths.Data, paths.Map());
    ReportRecovery(report.Recovered);
    if (report.OutOfBoundsEntries > 0)
        std::cerr << "warning: " << report.OutOfBoundsEntries
                  << " index entries run past the end of the data file or are not whole records;"
                     " only their whole records inside the file are used\n";
}

void SaveStatics(const StaticsPaths& paths, const StaticsStore& store) {
    // When OutIndex is set, OutData is set too, because the two options need each other.
    const bool elsewhere = !paths.OutIndex.empty();
    const std::string& index = elsewhere ? paths.OutIndex : paths.Index;
    const std::string& data = elsewhere ? paths.OutData : paths.Data;
    SaveProgress progress;
    int shown = -1;
    // Progress appears only when stderr is a terminal; otherwise Save gets an empty SaveProgress.
    if (::isatty(STDERR_FILENO)) {
        // A map of one block saves block 0 as its last.
        const uint32_t last = std::max(store.Geometry().BlockCount() - 1, 1u);
        progress = [&shown, last](uint32_t block) {
            // The multiplication is done in 64 bits so it cannot overflow. For example, block 250
            // with last 999 gives 25000 / 999 = 25%. A line is written only when the percent
            // changes, and \r rewrites it in place.
            int percent = static_cast<int>(uint64_t{block} * 100 / last);
            if (percent != shown) {
                shown = percent;
                std::fprintf(stderr, "\rsaving %3d%%", percent);
                // Only 100% ends the line, so any later output starts on a fresh line.
                if (percent == 100)
                    std::fputc('\n', stderr);
            }
        };
    }
    ReportRecovery(store.Save(index, data, progress));
}

// Exactly four values are taken; each command decides whether --area is required.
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
