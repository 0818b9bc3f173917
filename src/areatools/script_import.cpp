#include "areatools/script_import.h"

#include <filesystem>

#include "areatools/placed_records.h"
#include "areatools/script_reader.h"
#include "mapdata/file_reading.h"
#include "mapdata/integer_text.h"

namespace morvane {

namespace {

// Checks each item against the loaded map and keeps the good ones as
// records for their blocks.
class ImportSink : public ScriptSink {
public:
    ImportSink(const MapGeometry& map, ImportReport& report) : map_(map), report_(report) {}

    void Item(const ScriptItem& item) override {
        if (item.Map && *item.Map != int64_t{map_.MapNumber}) {
            ++report_.OtherMap;
            return;
        }
        bool bad = false;
        if (item.X < 0 || item.Y < 0 || item.X >= int64_t{map_.Width} ||
            item.Y >= int64_t{map_.Height}) {
            Error(item.Line, "item at X " + std::to_string(item.X) + ", Y " +
                                 std::to_string(item.Y) + " lies outside the map (" +
                                 MapBoundsText(map_) + ")");
            bad = true;
        }
        // -128 … 127 as the item list shows it, 0 … 255 as Sphere exports it.
        if (item.Z < -128 || item.Z > 255) {
            Error(item.Line, "item's Z " + std::to_string(item.Z) + " is not in -128 to 255");
            bad = true;
        }
        if (bad) {
            Rejected(item.Line);
            return;
        }
        Records.push_back(PlaceRecord(
            map_, static_cast<uint32_t>(item.X), static_cast<uint32_t>(item.Y), item.Graphic,
            static_cast<int8_t>(static_cast<uint8_t>(item.Z & 0xFF)), item.Color));
    }

    void Error(size_t line, std::string message) override {
        if (report_.Errors.size() < ImportReport::FirstErrors)
            report_.Errors.push_back({line, std::move(message)});
        ++report_.ErrorCount;
    }

    void Rejected(size_t) override { ++report_.BadItems; }

    LargeVector<PlacedRecord> Records;

private:
    const MapGeometry& map_;
    ImportReport& report_;
};

std::string Items(size_t count) {
    return std::to_string(count) + (count == 1 ? " item" : " items");
}

} // namespace

ImportReport ImportScript(StaticsStore& store, std::string_view text, const ImportOptions& options,
                          const std::string& name) {
    ImportReport report;
    report.Format = DetectScriptFormat(text).value_or(ScriptFormat::Sphere);
    ImportSink sink(store.Geometry(), report);
    ReadScript(text, sink);
    if (report.ErrorCount > 0 && !options.SkipBad) {
        report.Refused = true;
        return report;
    }
    if (sink.Records.empty())
        return report;
    StaticsStore::EditScope edit = store.BeginEdit();
    const AppendResult appended = AppendPlacedRecords(store, sink.Records, options.SkipDuplicates);
    report.Added = appended.Added;
    report.Duplicates = appended.Duplicates;
    if (report.Added > 0)
        edit.Finish("Import " + name + " (" + ItemCountText(report.Added) + ")");
    return report;
}

ImportReport ImportScriptFile(StaticsStore& store, const std::string& path,
                              const ImportOptions& options) {
    const ByteBuffer text = ReadWholeFile(path, ScriptSizeLimit);
    return ImportScript(store,
                        std::string_view(reinterpret_cast<const char*>(text.data()), text.size()),
                        options, std::filesystem::path(path).filename().string());
}

std::vector<std::string> ImportErrorLines(const std::string& file, const ImportReport& report) {
    std::vector<std::string> lines;
    for (const ImportError& error : report.Errors)
        lines.push_back(file + ":" + std::to_string(error.Line) + ": " + error.Message);
    if (report.ErrorCount > report.Errors.size())
        lines.push_back("… and " + std::to_string(report.ErrorCount - report.Errors.size()) +
                        " more errors (" + std::to_string(report.ErrorCount) + " in all)");
    return lines;
}

std::string ImportSummary(const std::string& file, const ImportReport& report) {
    const std::string errors =
        std::to_string(report.ErrorCount) + (report.ErrorCount == 1 ? " error" : " errors");
    if (report.Refused)
        return "Import of " + file + " refused: " + errors + "; nothing was changed";
    std::string text = "Imported " + Items(report.Added) + " from " + file + " (" +
                       (report.Format == ScriptFormat::Wsc ? "WSC" : "Sphere") + ")";
    std::string skipped;
    auto add = [&skipped](size_t count, const std::string& why) {
        if (count == 0)
            return;
        skipped += (skipped.empty() ? "; skipped " : ", ") + std::to_string(count) + " " + why;
    };
    add(report.BadItems, report.BadItems == 1 ? "item with errors" : "items with errors");
    add(report.OtherMap, "of another map");
    add(report.Duplicates, report.Duplicates == 1 ? "duplicate" : "duplicates");
    if (report.ErrorCount > report.BadItems)
        skipped += (skipped.empty() ? "; " : ", ") + errors + " in all";
    return text + skipped;
}

} // namespace morvane
