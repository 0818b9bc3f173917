// import and move: items brought back from a script, and an area's items
// moved or copied in one step.

#include <iostream>

#include "areatools/area_move.h"
#include "areatools/script_import.h"
#include "cli/commands.h"
#include "cli/statics_options.h"

namespace morvane::cli {

namespace {

// One instance serves both import and move; each subcommand's Run function reads only the fields
// that its own options fill.
struct ScriptCommandOptions {
    StaticsPaths Paths;
    std::string Script;
    bool SkipBad = false;
    bool SkipDuplicates = false;
    // --area fills Area with exactly four values and --to fills To with two, so the at() calls in
    // RunMove find them once parsing has succeeded.
    std::vector<int32_t> Area;
    std::vector<int32_t> To;
    int32_t Dz = 0;
    bool Copy = false;
};

// Lines for the script's errors go to stderr before the result is judged. A refused import throws
// before SaveStatics, so the files are left as they were loaded.
int RunImport(const ScriptCommandOptions& options) {
    StaticsStore store;
    LoadStatics(options.Paths, store);
    const ImportReport report = ImportScriptFile(
        store, options.Script, ImportOptions{options.SkipBad, options.SkipDuplicates});
    for (const std::string& line : ImportErrorLines(options.Script, report))
        std::cerr << line << "\n";
    if (report.Refused)
        throw CommandFailed(ImportSummary(options.Script, report) +
                            " (--skip-bad imports the good items)");
    // With --skip-bad, or when nothing was refused, the store is saved even if some items were
    // skipped.
    SaveStatics(options.Paths, store);
    std::cout << ImportSummary(options.Script, report) << "\n";
    return ExitSuccess;
}

// The area is placed so that its first corner lands on (To[0], To[1]) and every height is shifted
// by Dz; with Copy set, the original items stay in place.
int RunMove(const ScriptCommandOptions& options) {
    StaticsStore store;
    LoadStatics(options.Paths, store);
    AreaMove move;
    move.Area = AreaBounds::FromIntegers(options.Area.at(0), options.Area.at(1), options.Area.at(2),
                                         options.Area.at(3));
    move.Left = options.To.at(0);
    move.Top = options.To.at(1);
    move.Dz = options.Dz;
    move.Copy = options.Copy;
    const AreaMoveResult result = MoveArea(store, move);
    // A refusal throws with MoveArea's reason before anything is saved.
    if (result.Refused)
        throw CommandFailed(std::string(options.Copy ? "copy" : "move") +
                            " refused: " + result.Reason);
    SaveStatics(options.Paths, store);
    std::cout << (options.Copy ? "copied " : "moved ") << result.Moved << " items\n";
    return ExitSuccess;
}

} // namespace

// Each callback stores its Run function's exit code in status; a thrown CommandFailed leaves the
// callback and ends the parse.
void RegisterScriptCommands(CLI::App& app, int& status) {
    // The options live as long as the app: the callbacks run inside its parse.
    static ScriptCommandOptions options;

    auto* import = app.add_subcommand(
        "import", "Add the items of a Sphere script or WSC world file to the statics");
    AddInputOptions(*import, options.Paths);
    import->add_option("--script", options.Script, "script to read (.scp or .wsc)")->required();
    import->add_flag("--skip-bad", options.SkipBad,
                     "import the good items of a script with errors, and report the rest");
    import->add_flag("--skip-duplicates", options.SkipDuplicates,
                     "leave out items equal in every field to one already in their block");
    AddOutputOptions(*import, options.Paths);
    import->callback([&status] { status = RunImport(options);
});

auto* move = app.add_subcommand(
    "move", "Move (or copy) the items of an area so that its first corner lands on LEFT TOP");
AddInputOptions(*move, options.Paths);
// Here --area is required, unlike in commands that pass false.
AddAreaOption(*move, options.Area, true);
move->add_option("--to", options.To, "where the area's first corner lands")
    ->expected(2)
    ->type_name("LEFT TOP")
    ->required()
    ->check(DecimalInteger);
move->add_option("--dz", options.Dz, "amount added to every item's height")
    ->type_name("N")
    ->check(DecimalInteger);
move->add_flag("--copy", options.Copy, "leave the area's items where they are");
AddOutputOptions(*move, options.Paths);
move->callback([&status] { status = RunMove(options); });
} // namespace morvane::cli

} // namespace morvane::cli
