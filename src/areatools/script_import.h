#pragma once
// Bringing a script's items into the statics: every item is checked against
// the loaded map first, and only a script without errors (or with the bad
// items left out, when asked) is added, as one edit: each item appended to
// the block of its position, after the block's records, in script order.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "areatools/export_script.h"
#include "mapdata/statics_store.h"

namespace morvane {

// Scripts larger than this are refused before they are read: even at 4 GiB
// a script holds more items than one statics data file can.
inline constexpr uint64_t ScriptSizeLimit = uint64_t{4} << 30;

struct ImportOptions {
    bool SkipBad = false;        // import the good items of a script with errors
    bool SkipDuplicates = false; // leave out items equal to one already in their block
    // Threads that read a Sphere script, each a piece of it; 0 lets the
    // script's size and the machine's cores decide. The result is the same
    // for any number.
    unsigned ReadThreads = 0;
    // Bytes of a large Sphere script read at a time, each part read while
    // the memory of the last is used again; 0 for the default. The result
    // is the same for any size.
    size_t ReadWindow = 0;
};

struct ImportError {
    size_t Line = 0;
    std::string Message;
};

struct ImportReport {
    ScriptFormat Format = ScriptFormat::Sphere;
    size_t Added = 0;
    size_t Duplicates = 0; // left out by SkipDuplicates
    size_t OtherMap = 0;   // a position's fourth value names another map
    size_t BadItems = 0;   // items with errors, left out
    size_t ErrorCount = 0;
    std::vector<ImportError> Errors; // the first FirstErrors of them
    bool Refused = false;            // errors without SkipBad: nothing was changed

    static constexpr size_t FirstErrors = 20;
};

// Reads the script text and adds its items to the loaded store as one edit,
// "Import <name> (N items)". Nothing changes when the import is refused.
ImportReport ImportScript(StaticsStore& store, std::string_view text, const ImportOptions& options,
                          const std::string& name);

// Reads the file, a large Sphere script a part at a time (FileError when it
// cannot be read or is larger than ScriptSizeLimit).
ImportReport ImportScriptFile(StaticsStore& store, const std::string& path,
                              const ImportOptions& options);

// "<file>:<line>: <message>" for each kept error, then "… and N more errors"
// when there were more.
std::vector<std::string> ImportErrorLines(const std::string& file, const ImportReport& report);

// One line on what was done: "Imported 12 items from <file> (WSC); skipped 2
// of another map, 1 duplicate" or "Import of <file> refused: 3 errors; nothing
// was changed".
std::string ImportSummary(const std::string& file, const ImportReport& report);

} // namespace morvane
