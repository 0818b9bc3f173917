#include "areatools/area_export.h"

namespace morvane {

ExportItem ExportItemOf(uint32_t column, uint32_t row, const StaticRecord& record) {
    return ExportItem{record.Graphic, CellXOf(column, record), CellYOf(row, record),
                      static_cast<int32_t>(static_cast<uint8_t>(record.Z)), record.Color};
}

size_t WriteAreaItems(const StaticsStore& store, const AreaBounds& area,
                      const std::optional<PositionShift>& shift, LineEnding ending,
                      ExportFile& file) {
    size_t written = 0;
    ForEachAreaBlock(area, [&](uint32_t block, uint32_t column, uint32_t row) {
        std::span<const uint8_t> bytes = store.BlockBytes(block);
        for (size_t at = 0; at + RecordSize <= bytes.size(); at += RecordSize) {
            StaticRecord record = ReadRecord(bytes.subspan(at).first<RecordSize>());
            if (!area.Contains(CellXOf(column, record), CellYOf(row, record)))
                continue;
            ExportItem item = ExportItemOf(column, row, record);
            if (shift)
                item = applyPositionShift(item, *shift);
            writeSphereItem(file, item, ending);
            ++written;
        }
    });
    return written;
}

AreaExportResult ExportArea(StaticsStore& store, const std::string& path,
                            const AreaExportOptions& options) {
    AreaExportResult result;
    std::unique_ptr<ExportFile> file = openExportFile(path);
    if (!file) {
        result.Status = AreaExportStatus::CannotOpen;
        return result;
    }
    result.Written = WriteAreaItems(store, options.Area, options.Shift, options.Ending, *file);
    // Erasing items that did not reach the script would lose them for good.
    if (!file->Close()) {
        result.Status = AreaExportStatus::WriteFailed;
        return result;
    }
    if (options.Erase)
        result.Erased = EraseArea(store, options.Area);
    return result;
}

} // namespace morvane
