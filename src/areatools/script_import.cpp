#include "areatools/script_import.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "areatools/placed_records.h"
#include "areatools/script_reader.h"
#include "mapdata/file_reading.h"
#include "mapdata/integer_text.h"
#include "mapdata/parallel_for.h"

namespace morvane {

namespace {

// An accepted item takes at least 19 bytes of script ("[WORLDITEM 1]", a line
// end and "P=1,1"; a WSC item more), so room for this many records is never
// outgrown: the records are not copied to a larger array as they come.
size_t MostItems(size_t scriptBytes) {
    return scriptBytes / 19 + 1;
}

// Checks each item against the loaded map and keeps the good ones as
// records for their blocks; keeps the first errors and counts the rest.
class ImportSink final : public ScriptSink {
public:
    ImportSink(const MapGeometry& map, size_t scriptBytes) : map_(map) {
        Records.reserve(MostItems(scriptBytes));
    }

    void Item(const ScriptItem& item) override {
        if (item.Map && *item.Map != int64_t{map_.MapNumber}) {
            ++OtherMap;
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

    // The batch in direct calls: the sink's own Item, not through the table
    // of virtual functions for every item.
    void Items(std::span<const ScriptItem> items) override {
        for (const ScriptItem& item : items)
            ImportSink::Item(item);
    }

    void Error(size_t line, std::string message) override {
        if (Errors.size() < ImportReport::FirstErrors)
            Errors.push_back({line, std::move(message)});
        ++ErrorCount;
    }

    void Rejected(size_t) override { ++BadItems; }

    // Adds what this sink found to the report, its lines moved on by
    // `lineOffset` (the lines of the script before the text it read).
    void AddTo(ImportReport& report, size_t lineOffset) const {
        for (const ImportError& error : Errors) {
            if (report.Errors.size() == ImportReport::FirstErrors)
                break;
            report.Errors.push_back({error.Line + lineOffset, error.Message});
        }
        report.ErrorCount += ErrorCount;
        report.BadItems += BadItems;
        report.OtherMap += OtherMap;
    }

    LargeVector<PlacedRecord> Records;
    std::vector<ImportError> Errors;
    size_t ErrorCount = 0;
    size_t BadItems = 0;
    size_t OtherMap = 0;

private:
    const MapGeometry& map_;
};

// Below this a piece of script is read faster than a thread starts.
constexpr size_t SmallestPiece = size_t{4} << 20;

unsigned ReadThreads(uint64_t scriptBytes, const ImportOptions& options) {
    if (options.ReadThreads > 0)
        return options.ReadThreads;
    return ThreadsFor(scriptBytes, SmallestPiece);
}

// The sinks of a script read in pieces, in file order, and where each
// piece's lines start. Reading stops after a piece that ends the script.
struct ReadPieces {
    std::vector<std::unique_ptr<ImportSink>> Sinks;
    std::vector<size_t> LineOffsets;
    size_t Lines = 0;   // the lines read so far
    bool Ended = false; // a piece ended the script
};

// More pieces than threads: a thread slowed by a busy machine then holds up
// the others for a small piece only (ParallelFor). But none much below
// LeastPiece: each piece's records start on a huge page of their own.
constexpr size_t PiecesPerThread = 8;
constexpr size_t LeastPiece = size_t{8} << 20;

// Reads Sphere text that begins at a line of its own, after what `read`
// holds, in pieces on several threads.
void ReadInPieces(const MapGeometry& map, std::string_view text, unsigned threads,
                  ReadPieces& read) {
    const std::vector<std::string_view> pieces =
        SphereScriptPieces(text, std::clamp<size_t>(text.size() / LeastPiece, threads,
                                                    size_t{threads} * PiecesPerThread));
    std::vector<std::unique_ptr<ImportSink>> sinks(pieces.size());
    std::vector<SpherePieceEnd> ends(pieces.size());
    ParallelFor(pieces.size(), threads, [&](size_t i) {
        sinks[i] = std::make_unique<ImportSink>(map, pieces[i].size());
        ends[i] = ReadSphereScriptPiece(pieces[i], *sinks[i]);
    });
    for (size_t i = 0; i < pieces.size(); ++i) {
        read.Sinks.push_back(std::move(sinks[i]));
        read.LineOffsets.push_back(read.Lines);
        if (ends[i].EndOfScript) {
            read.Ended = true;
            return;
        }
        read.Lines += ends[i].Lines;
    }
}

// Reports what the sinks found and, unless refused, adds their items to the
// store as one edit.
ImportReport AddItems(StaticsStore& store, const ReadPieces& read, ScriptFormat format,
                      const ImportOptions& options, const std::string& name) {
    ImportReport report;
    report.Format = format;
    std::vector<std::span<const PlacedRecord>> records;
    size_t recordCount = 0;
    for (size_t i = 0; i < read.Sinks.size(); ++i) {
        read.Sinks[i]->AddTo(report, read.LineOffsets[i]);
        records.emplace_back(read.Sinks[i]->Records);
        recordCount += records.back().size();
    }
    if (report.ErrorCount > 0 && !options.SkipBad) {
        report.Refused = true;
        return report;
    }
    if (recordCount == 0)
        return report;
    StaticsStore::EditScope edit = store.BeginEdit();
    const AppendResult appended = AppendPlacedRecords(store, records, options.SkipDuplicates);
    report.Added = appended.Added;
    report.Duplicates = appended.Duplicates;
    if (report.Added > 0)
        edit.Finish("Import " + name + " (" + ItemCountText(report.Added) + ")");
    return report;
}

// A Sphere script larger than this is read a part of this size at a time.
constexpr size_t DefaultReadWindow = size_t{64} << 20;

// True when the text is Sphere and shows it by a line that begins with "[":
// the format of the whole script is then known from this first part.
bool ShowsSphereSections(std::string_view text) {
    return DetectScriptFormat(text) == ScriptFormat::Sphere &&
           (text.starts_with('[') || text.find("\n[") != std::string_view::npos);
}

// Reads a Sphere script a window at a time into one buffer: each window is
// cut before its last line that begins with "[", and the rest, whose section
// may go on in the next window, is read with that one. When the first window
// shows no Sphere sections, the rest of the file is read after it and the
// whole text imported.
ImportReport ImportInWindows(StaticsStore& store, ReadableFile& file, const ImportOptions& options,
                             unsigned threads, size_t window, const std::string& name) {
    // Address space for the whole file: the buffer never moves, and only
    // the pages written are taken.
    ByteBuffer buffer;
    buffer.reserve(static_cast<size_t>(file.Size()));
    ReadPieces read;
    uint64_t offset = 0;
    size_t held = 0; // the bytes kept from the last window
    while (!read.Ended && offset < file.Size()) {
        const auto count = static_cast<size_t>(std::min<uint64_t>(window, file.Size() - offset));
        buffer.resize(held + count);
        file.ReadAt(offset, std::span(buffer.data() + held, count), threads);
        const bool first = offset == 0;
        offset += count;
        std::string_view text(reinterpret_cast<const char*>(buffer.data()), buffer.size());
        if (first && !ShowsSphereSections(text)) {
            buffer.resize(static_cast<size_t>(file.Size()));
            file.ReadAt(offset, std::span(buffer.data() + count, buffer.size() - count), threads);
            text = {reinterpret_cast<const char*>(buffer.data()), buffer.size()};
            return ImportScript(store, text, options, name);
        }
        size_t cut = text.size();
        if (offset < file.Size()) {
            const size_t found = text.rfind("\n[");
            if (found == std::string_view::npos) {
                held = text.size(); // a section longer than a window: read on
                continue;
            }
            cut = found + 1;
        }
        ReadInPieces(store.Geometry(), text.substr(0, cut), threads, read);
        held = text.size() - cut;
        std::memmove(buffer.data(), buffer.data() + cut, held);
    }
    return AddItems(store, read, ScriptFormat::Sphere, options, name);
}

std::string Items(size_t count) {
    return std::to_string(count) + (count == 1 ? " item" : " items");
}

} // namespace

ImportReport ImportScript(StaticsStore& store, std::string_view text, const ImportOptions& options,
                          const std::string& name) {
    const std::optional<ScriptFormat> format = DetectScriptFormat(text);
    ReadPieces read;
    const unsigned threads = ReadThreads(text.size(), options);
    if (threads > 1 && format == ScriptFormat::Sphere) {
        ReadInPieces(store.Geometry(), text, threads, read);
    } else {
        read.Sinks.push_back(std::make_unique<ImportSink>(store.Geometry(), text.size()));
        read.LineOffsets.push_back(0);
        ReadScript(text, *read.Sinks.front());
    }
    return AddItems(store, read, format.value_or(ScriptFormat::Sphere), options, name);
}

ImportReport ImportScriptFile(StaticsStore& store, const std::string& path,
                              const ImportOptions& options) {
    ReadableFile file(path);
    file.RequireAtMost(ScriptSizeLimit);
    const std::string name = std::filesystem::path(path).filename().string();
    const unsigned threads = ReadThreads(file.Size(), options);
    const size_t window = options.ReadWindow > 0 ? options.ReadWindow : DefaultReadWindow;
    if (file.Size() > window)
        return ImportInWindows(store, file, options, threads, window, name);
    const ByteBuffer text = file.ReadAll(ScriptSizeLimit, {.Threads = threads});
    return ImportScript(store,
                        std::string_view(reinterpret_cast<const char*>(text.data()), text.size()),
                        options, name);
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
