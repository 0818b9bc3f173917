// info, list, compact and sample: the statics files as they are, one block's
// items, a compacting rewrite, and a demonstration map.

#include <filesystem>
#include <iostream>
#include <optional>
#include <vector>

#include "cli/commands.h"
#include "cli/sample_map.h"
#include "cli/statics_options.h"
#include "mainwindow/block_listing.h"
#include "mapdata/settings_store.h"
#include "mapdata/statics_totals.h"
#include "overview/sample_radar_colors.h"
#include "preview/sample_art.h"

namespace morvane::cli {

namespace {

// This loads the store directly instead of through LoadStatics, so it takes no lock and prints no
// warning, and it calls RefuseSameFile itself. It fails on any out-of-bounds entry, but only after
// all the counts are printed, so info can serve as a check.
int RunInfo(const StaticsPaths& paths) {
    RefuseSameFile(paths);
    StaticsStore store;
    ReportRecovery(store.Load(paths.Index, paths.Data, paths.Map()).Recovered);
    const uint32_t blockCount = store.Geometry().BlockCount();
    const StaticsTotals totals = CountStatics(store);
    std::cout << "index file: " << paths.Index << " (" << store.IndexImage().size() << " bytes, "
              << blockCount << " blocks)\n"
              << "map: " << MapDescription(store.Geometry()) << "\n"
              << "data file: " << paths.Data << " (" << store.DataImage().size() << " bytes)\n"
              << "blocks with items: " << totals.BlocksWithItems << "\n"
              << "items: " << totals.Items << "\n"
              << "out-of-bounds entries: " << store.OutOfBoundsEntries() << "\n";
    if (store.OutOfBoundsEntries() > 0) {
        std::cerr << store.OutOfBoundsEntries()
                  << " index entries run past the end of the data file or are not whole records\n";
        return ExitFailure;
    }
    return ExitSuccess;
}

int RunList(const StaticsPaths& paths, int32_t x, int32_t y) {
    StaticsStore store;
    LoadStatics(paths, store);
    BlockListing listing = ListBlock(store, x, y);
    // The log lines up to the block's entry, then the items, then the closing line.
    const size_t opening = listing.Items.empty() ? listing.Log.size() : listing.Log.size() - 1;
    for (size_t i = 0; i < opening; ++i)
        std::cout << listing.Log[i] << "\n";
    if (!listing.Items.empty()) {
        std::cout << "ID\tX\tY\tZ\tColor\n";
        for (const ListedItem& item : listing.Items)
            std::cout << item.ItemId << '\t' << item.X << '\t' << item.Y << '\t' << item.Z << '\t'
                      << item.Color << '\n';
        std::cout << listing.Log.back() << "\n";
    }
    // A position outside the map still prints its log, but the command fails.
    return listing.InsideMap ? ExitSuccess : ExitFailure;
}

// The command does nothing but Load and Save; the rewrite is all the store's Save. With
// --out-index/--out-data the input pair stays untouched.
int RunCompact(const StaticsPaths& paths) {
    StaticsStore store;
    LoadStatics(paths, store);
    SaveStatics(paths, store);
    return ExitSuccess;
}

// The files a sample writes, so that one over an existing map is refused.
bool HoldsAMap(const std::string& folder, std::optional<uint32_t> mapNumber) {
    // If any one of these names exists in the folder, the folder counts as holding a map.
    std::vector<std::string> names = {"Staidx0.mul", "Statics0.mul", "Artidx.mul",
                                      "Art.mul",     "radarcol.mul", "tarvo.ini"};
    // With --map 2, the names staidx2.mul and statics2.mul are also checked.
    if (mapNumber) {
        names.push_back("staidx" + std::to_string(*mapNumber) + ".mul");
        names.push_back("statics" + std::to_string(*mapNumber) + ".mul");
    }
    for (const std::string& name : names)
        if (std::filesystem::exists(std::filesystem::path(folder) / name))
            return true;
    return false;
}

int RunSample(const std::string& directory, bool force, std::optional<uint32_t> mapNumber) {
    if (!force && HoldsAMap(directory, mapNumber))
        throw CLI::ValidationError(directory +
                                   " already holds map files; give --force to replace them");
    std::filesystem::create_directories(directory);
    // The paths written below go into the settings file as absolute paths, so they do not depend
    // on the current directory.
    std::string folder = std::filesystem::absolute(directory).lexically_normal().string();
    SamplePaths statics = WriteSampleStatics(folder, mapNumber);
    // The check on --map allows only 0 to 5, and GameClientMap is given only that number. Without
    // --map, the default MapGeometry is used, which sample_map.h describes as the first map.
    const SamplePosition start =
        SampleStartOn(mapNumber ? GameClientMap(*mapNumber).value() : MapGeometry{});
    // The settings file in the same folder records every file written, so the editor opens the
    // sample directly.
    TDaten settings(folder);
    settings.WriteString("Files", "OStaidx0", statics.Index);
    settings.WriteString("Files", "OStatics0", statics.Data);
    settings.WriteString("Custom", "YPos", std::to_string(start.X));
    settings.WriteString("Custom", "XPos", std::to_string(start.Y));
    // The same SampleGraphics list drives both the art and the radar colours, so both cover the
    // graphics the sample places.
    SampleArtPaths art = WriteSampleArt(folder, SampleGraphics);
    settings.WriteString("Files", "Artidx", art.Index);
    settings.WriteString("Files", "Art", art.Data);
    const std::string radarColors = WriteSampleRadarColors(folder, SampleGraphics);
    settings.WriteString("Files", "Radarcol", radarColors);
    std::cout << "wrote " << statics.Index << "\nwrote " << statics.Data << "\nwrote " << art.Index
              << "\nwrote " << art.Data << "\nwrote " << radarColors << "\nwrote "
              << settings.SettingsFile.FileName() << "\n";
    return ExitSuccess;
}

} // namespace

void RegisterStaticsCommands(CLI::App& app, int& status) {
    // These are static because the callbacks run inside the app's parse and read them through
    // these references.
    static StaticsPaths paths;
    static int32_t x = 0;
    static int32_t y = 0;
    static std::string directory;
    static bool force = false;
    // When empty, the sample is written at the first map's size under the Staidx0/Statics0 names.
    static std::optional<uint32_t> sampleMap;

    auto* info = app.add_subcommand("info", "Check a statics pair and count its items");
    AddInputOptions(*info, paths);
    info->callback([&status] { status = RunInfo(paths); });

    auto* list = app.add_subcommand("list", "List the items of the block holding X Y");
    AddInputOptions(*list, paths);
    // X and Y are positional values and are read as signed decimals; ListBlock decides whether
    // they lie inside the map.
    list->add_option("X", x, "map X")->required()->check(DecimalInteger);
    list->add_option("Y", y, "map Y")->required()->check(DecimalInteger);
    list->callback([&status] { status = RunList(paths, x, y); });

    auto* compact = app.add_subcommand("compact", "Rewrite a statics pair compacted");
    AddInputOptions(*compact, paths);
    AddOutputOptions(*compact, paths);
    compact->callback([&status] { status = RunCompact(paths); });

    auto* sample = app.add_subcommand("sample", "Write a demonstration map and its settings");
    sample->add_option("DIR", directory, "folder to write into")->required();
    sample->add_flag("--force", force, "replace the map files a folder already holds");
    sample
        ->add_option("--map", sampleMap,
                     "write staidxN.mul and staticsN.mul at the size of the game client's map N")
        ->type_name("N")
        ->check(CLI::Range(0, 5));
    sample->callback([&status] { status = RunSample(directory, force, sampleMap); });
}

} // namespace morvane::cli
