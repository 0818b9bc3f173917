/*
 * Turns the static records of a rectangular area into export items and writes them to a script
 * file, and can then erase the same area from the store, but only after the file closed without
 * failure. ExportArea opens the file, hands it to WriteAreaItems and closes it. WriteAreaItems
 * walks the area's blocks one block row at a time and decodes each record. It keeps those whose
 * cell lies in the area and passes them through ExportItemOf and an optional position shift to the
 * format's writer. The store must be loaded before any of this runs.
 */
#include "areatools/area_export.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "mapdata/integer_text.h"

namespace morvane {

ExportItem ExportItemOf(uint32_t column, uint32_t row, const StaticRecord& record,
                        ScriptFormat format) {
    // A Z of -1 is written as -1 for WSC but as 255 for Sphere, where the signed byte is read back
    // as unsigned.
    const int32_t z = format == ScriptFormat::Wsc
                          ? int32_t{record.Z}
                          : static_cast<int32_t>(static_cast<uint8_t>(record.Z));
    return ExportItem{record.Graphic, CellXOf(column, record), CellYOf(row, record), z,
                      record.Color};
}

size_t WriteAreaItems(const StaticsStore& store, const AreaBounds& area,
                      const std::optional<PositionShift>& shift, LineEnding ending,
                      ExportFile& file, ScriptFormat format) {
    // Calling before the store is loaded is a programming error, not a user error, so it throws
    // rather than returning a count.
    if (!store.IsLoaded())
        throw std::logic_error("area export before Load");
    const AreaBlocks blocks = BlocksOf(area, store.Geometry());
    const uint32_t blockRows = store.Geometry().BlockRows();
    const uint32_t mapNumber = store.Geometry().MapNumber;
    // An area with no blocks writes nothing and returns 0, leaving the file empty.
    if (blocks.IsEmpty())
        return 0;
    // A row of blocks at a time: their entries lie a column's height apart and their
    // records anywhere in the data image, so both are fetched ahead of use.
    const uint32_t columns = blocks.LastColumn - blocks.FirstColumn + 1;
    std::vector<std::span<const uint8_t>> row(columns);
    const uint8_t* index = store.IndexImage().data();
    constexpr uint32_t Ahead = 16;
    size_t written = 0;
    for (uint32_t by = blocks.FirstRow; by <= blocks.LastRow; ++by) {
        for (uint32_t i = 0; i < columns; ++i) {
            // The index entry 16 columns ahead is prefetched, clamped to the last column: with 5
            // columns, i = 0 already points at the last one.
            const uint32_t ahead = std::min(i + Ahead, columns - 1) + blocks.FirstColumn;
            __builtin_prefetch(index + (size_t{ahead} * blockRows + by) * IndexEntrySize);
            // Block numbers run column by column: the column times the map's block rows, plus the
            // row.
            row[i] = store.BlockBytes((blocks.FirstColumn + i) * blockRows + by);
        }
        for (uint32_t i = 0; i < columns; ++i) {
            // A block's records span two or three cache lines.
            if (i + Ahead < columns)
                PrefetchRange(row[i + Ahead], 0, row[i + Ahead].size());
            const uint32_t bx = blocks.FirstColumn + i;
            std::span<const uint8_t> bytes = row[i];
            // Trailing bytes shorter than a whole record are never read.
            for (size_t at = 0; at + RecordSize <= bytes.size(); at += RecordSize) {
                const uint8_t* r = bytes.data() + at;
                const StaticRecord record{ComposeU16(r[0], r[1]), r[2], r[3],
                                          static_cast<int8_t>(r[4]), ComposeU16(r[5], r[6])};
                // The area test uses the stored position, before any shift is applied.
                if (!area.Contains(CellXOf(bx, record), CellYOf(by, record)))
                    continue;
                ExportItem item = ExportItemOf(bx, by, record, format);
                item.Map = mapNumber;
                if (shift)
                    item = applyPositionShift(item, *shift);
                // The count goes up before the write, so WSC items are numbered from 1.
                ++written;
                if (format == ScriptFormat::Wsc)
                    writeWscItem(file, item, static_cast<uint32_t>(written), ending);
                else
                    writeSphereItem(file, item, ending);
            }
        }
    }
    return written;
}

AreaExportResult ExportArea(StaticsStore& store, const std::string& path,
                            const AreaExportOptions& options) {
    AreaExportResult result;
    std::unique_ptr<ExportFile> file = openExportFile(path, &result.Failure);
    if (!file) {
        result.Status = AreaExportStatus::CannotOpen;
        return result;
    }
    result.Written =
        WriteAreaItems(store, options.Area, options.Shift, options.Ending, *file, options.Format);
    // Erasing items that did not reach the script would lose them for good.
    if (!file->Close()) {
        result.Status = AreaExportStatus::WriteFailed;
        result.Failure = file->Failure();
        return result;
    }
    if (options.Erase) {
        // The erase and its description are recorded together in one edit scope.
        StaticsStore::EditScope scope = store.BeginEdit();
        result.Erased = EraseArea(store, options.Area);
        scope.Finish("Export Area " + AreaText(options.Area) + " with Erase Section (" +
                     ItemCountText(result.Erased) + ")");
    }
    return result;
}

} // namespace morvane
