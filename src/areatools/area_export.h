#pragma once
// The area export: the items of a rectangular area written to a script file,
// optionally moved, and optionally erased from the store once the file is
// complete. The editor's dialog and the command line both run ExportArea.

#include <cstddef>
#include <optional>
#include <string>

#include "areatools/area_erase.h"
#include "areatools/export_script.h"
#include "mapdata/statics_store.h"

namespace morvane {

// The item a record of the block in the given column and row stands for, its
// Z as the format writes it (Sphere: the byte unsigned; WSC: the signed height).
ExportItem ExportItemOf(uint32_t column, uint32_t row, const StaticRecord& record,
                        ScriptFormat format = ScriptFormat::Sphere);

// Writes every item inside the area: block row by block row, within a row
// block column by block column, within a block in stored order. Returns the
// number of items written.
size_t WriteAreaItems(const StaticsStore& store, const AreaBounds& area,
                      const std::optional<PositionShift>& shift, LineEnding ending,
                      ExportFile& file, ScriptFormat format = ScriptFormat::Sphere);

struct AreaExportOptions {
    AreaBounds Area;
    std::optional<PositionShift> Shift; // "New position"; origin = the area's first corner
    LineEnding Ending = LineEnding::CRLF;
    bool Erase = false;                         // "Erase Section"
    ScriptFormat Format = ScriptFormat::Sphere; // "Sphere" or "UOX"
};

enum class AreaExportStatus {
    Written,     // the file holds every item of the area
    CannotOpen,  // the file could not be opened: nothing written, nothing erased
    WriteFailed, // the file was opened but not written in full: nothing erased
};

struct AreaExportResult {
    AreaExportStatus Status = AreaExportStatus::Written;
    size_t Written = 0;
    size_t Erased = 0;
    std::string Failure; // the reason, when the file was not written in full
};

// Writes the area's items to a temporary, puts it in place of the file, and
// only when every byte was written and the erase is asked for, erases the area
// from the store as one undoable step.
AreaExportResult ExportArea(StaticsStore& store, const std::string& path,
                            const AreaExportOptions& options);

} // namespace morvane
