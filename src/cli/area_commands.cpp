// clean, export and remove: the area cleaner, the area export and the filter
// list's removal over many blocks, on a statics pair.

#include <iostream>
#include <optional>

#include "areatools/area_erase.h"
#include "areatools/area_export.h"
#include "areatools/filter_removal.h"
#include "cli/commands.h"
#include "cli/statics_options.h"
#include "mainwindow/filter_file.h"
#include "mapdata/file_error.h"

namespace morvane::cli {

namespace {

// One set of options shared by the three subcommands. Each callback reads only its own fields.
struct AreaCommandOptions {
    StaticsPaths Paths;
    std::vector<int32_t> Area;
    std::string Script;
    bool Unix = false;
    std::string Format = "sphere";
    std::vector<int32_t> Move;
    bool Erase = false;
    std::string Filter;
};

// at() throws std::out_of_range on fewer than four values. Callers only call this when an area was
// given: clean and export require one, and remove checks first.
AreaBounds AreaOf(const std::vector<int32_t>& area) {
    return AreaBounds::FromIntegers(area.at(0), area.at(1), area.at(2), area.at(3));
}

// Erases in memory, then saves the whole store; failures thrown on the way reach main, which exits
// with 1.
int RunClean(const AreaCommandOptions& options) {
    StaticsStore store;
    LoadStatics(options.Paths, store);
    size_t erased = EraseArea(store, AreaOf(options.Area));
    SaveStatics(options.Paths, store);
    std::cout << "erased " << erased << " items\n";
    return ExitSuccess;
}

// The same-file check runs before anything is loaded. The script is written in full before the
// statics are saved, so a failed export leaves the statics untouched, and a failed save still
// leaves a complete script.
int RunExport(const AreaCommandOptions& options) {
    RefuseSameFile(options.Paths, options.Script);
    // Without --erase the statics are only read: Load's shared lock is enough,
    // and other readers need not wait for the script to be written.
    StaticsPaths paths = options.Paths;
    paths.Writing = options.Erase;
    StaticsStore store;
    LoadStatics(paths, store);
    AreaExportOptions area;
    area.Area = AreaOf(options.Area);
    area.Ending = options.Unix ? LineEnding::LF : LineEnding::CRLF;
    // IsMember allows only these two words, so anything but "wsc" is "sphere".
    area.Format = options.Format == "wsc" ? ScriptFormat::Wsc : ScriptFormat::Sphere;
    area.Erase = options.Erase;
    // Move holds exactly three values when given (expected(3)); the shift pairs them with Area[0]
    // and Area[2].
    if (!options.Move.empty())
        area.Shift = PositionShift{options.Area.at(0), options.Area.at(2), options.Move.at(0),
                                   options.Move.at(1), options.Move.at(2)};
    AreaExportResult result = ExportArea(store, options.Script, area);
    switch (result.Status) {
    case AreaExportStatus::CannotOpen:
        throw CommandFailed(result.Failure + "; nothing was exported or erased");
    case AreaExportStatus::WriteFailed:
        throw CommandFailed(result.Failure + "; no script was written and nothing was erased");
    case AreaExportStatus::Written:
        break;
    }
    std::cout << "exported " << result.Written << " items to " << options.Script << "\n";
    if (options.Erase) {
        try {
            // The erase made by ExportArea lives only in the store until this save.
            SaveStatics(paths, store);
        } catch (const FileError& error) {
            throw CommandFailed(std::string(error.what()) +
                                "; the script is complete, but the area was not erased");
        }
        std::cout << "erased " << result.Erased << " items\n";
    }
    return ExitSuccess;
}

int RunRemove(const AreaCommandOptions& options) {
    // No list means the file could not be read; nothing is loaded or saved then.
    std::optional<std::vector<std::string>> filter = ReadFilterFile(options.Filter);
    if (!filter)
        throw CannotOpenFile(options.Filter);
    StaticsStore store;
    LoadStatics(options.Paths, store);
    std::optional<AreaBounds> area;
    // Without --area, RemoveFilteredItems gets no area.
    if (!options.Area.empty())
        area = AreaOf(options.Area);
    size_t removed = RemoveFilteredItems(store, *filter, area);
    SaveStatics(options.Paths, store);
    std::cout << "removed " << removed << " items\n";
    return ExitSuccess;
}

} // namespace

// The callbacks run during app.parse and set main's status; an exception they throw leaves parse
// and is handled in main.
void RegisterAreaCommands(CLI::App& app, int& status) {
    // The options live as long as the app: the callbacks run inside its parse.
    static AreaCommandOptions options;

    auto* clean = app.add_subcommand("clean", "Erase every item inside an area");
    AddInputOptions(*clean, options.Paths);
    AddAreaOption(*clean, options.Area, true);
    AddOutputOptions(*clean, options.Paths);
    clean->callback([&status] { status = RunClean(options); });

    auto* exportCommand =
        app.add_subcommand("export", "Write the items of an area to a Sphere or WSC script file");
    AddInputOptions(*exportCommand, options.Paths);
    AddAreaOption(*exportCommand, options.Area, true);
    exportCommand->add_option("--out", options.Script, "script file to write (replaced)")
        ->required();
    exportCommand->add_flag("--unix", options.Unix, "end lines with LF instead of CR LF");
    exportCommand
        ->add_option("--format", options.Format,
                     "sphere ([WORLDITEM] sections) or wsc (WSC world file); default sphere")
        ->check(CLI::IsMember({"sphere", "wsc"}));
    exportCommand
        ->add_option("--move", options.Move,
                     "move the area's first corner to LEFT TOP and add ZLEVEL to every Z")
        ->expected(3)
        ->type_name("LEFT TOP ZLEVEL")
        ->check(DecimalInteger);
    auto* erase = exportCommand->add_flag(
        "--erase", options.Erase, "erase the area once the script is written in full, and save");
    AddOutputOptions(*exportCommand, options.Paths);
    // Finds the --out-index added by AddOutputOptions; tying it to --erase makes CLI11 refuse an
    // output index when nothing would be saved.
    exportCommand->get_option("--out-index")->needs(erase);
    exportCommand->callback([&status] { status = RunExport(options); });

    auto* remove =
        app.add_subcommand("remove", "Remove every item whose item ID is on a filter list file");
    AddInputOptions(*remove, options.Paths);
    remove->add_option("--filter", options.Filter, "filter list file (tarvofil.txt)")->required();
    // false makes the area optional here, unlike clean and export.
    AddAreaOption(*remove, options.Area, false);
    AddOutputOptions(*remove, options.Paths);
    remove->callback([&status] { status = RunRemove(options); });
}

} // namespace morvane::cli
