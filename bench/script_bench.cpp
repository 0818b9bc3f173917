// Bringing items back, on a full map, each beside a baseline in the same run:
// - importing a full-map export (about 5.7 million items, 430 MB of script)
//   into an empty map and saving, beside reading the script file with plain
//   read calls plus a compact (Load, Save) of the full map;
// - a quarter-map move and Save, beside the same compact.

#include <benchmark/benchmark.h>
#include <filesystem>

#include "areatools/area_export.h"
#include "areatools/area_move.h"
#include "areatools/script_import.h"
#include "full_map.h"
#include "mapdata/atomic_file.h"
#include "mapdata/statics_store.h"

namespace morvane::bench {

namespace {

// The full map exported once as a Sphere script, and an empty map to import into.
struct ImportFiles {
    std::string Script;
    std::string EmptyIndex;
    std::string EmptyData;
};

const ImportFiles& ImportFilesOnDisk() {
    static const ImportFiles files = [] {
        ImportFiles paths{OutPath("import-full.scp"), OutPath("import-empty-staidx0.mul"),
                          OutPath("import-empty-statics0.mul")};
        StaticsStore store;
        store.Load(FullMapOnDisk().Index, FullMapOnDisk().Data);
        AreaExportOptions whole;
        whole.Area = AreaBounds::FromIntegers(0, 6143, 0, 4095);
        ExportArea(store, paths.Script, whole);
        ByteBuffer index(store.Geometry().IndexFileSize(), 0xFF);
        WriteWholeFile(paths.EmptyIndex, index);
        WriteWholeFile(paths.EmptyData, ByteBuffer{});
        return paths;
    }();
    return files;
}

void BM_PlainReadScriptAndCompact(benchmark::State& state) {
    const FullMapFiles& map = FullMapOnDisk();
    const ImportFiles& files = ImportFilesOnDisk();
    for (auto _ : state) {
        ByteBuffer script = PlainRead(files.Script);
        benchmark::DoNotOptimize(script.data());
        StaticsStore store;
        store.Load(map.Index, map.Data);
        store.Save(OutPath("import-compact-index.out"), OutPath("import-compact-data.out"));
    }
}

void BM_ImportFullMapExport(benchmark::State& state) {
    const ImportFiles& files = ImportFilesOnDisk();
    size_t added = 0;
    for (auto _ : state) {
        StaticsStore store;
        store.Load(files.EmptyIndex, files.EmptyData);
        added = ImportScriptFile(store, files.Script, {}).Added;
        store.Save(OutPath("import-index.out"), OutPath("import-data.out"));
    }
    state.counters["items"] = static_cast<double>(added);
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations() * std::filesystem::file_size(files.Script)));
}

void BM_PlainCompact(benchmark::State& state) {
    TimeLoadWorkSave(state, "move-compact", [](StaticsStore&) {});
}

// The north-west quarter onto the south-east one.
const AreaMove QuarterMove{AreaBounds::FromIntegers(0, 3071, 0, 2047), 3072, 2048, 0, false};

void BM_QuarterMoveAndSave(benchmark::State& state) {
    size_t moved = 0;
    TimeLoadWorkSave(state, "move",
                     [&](StaticsStore& store) { moved = MoveArea(store, QuarterMove).Moved; });
    state.counters["moved"] = static_cast<double>(moved);
}

// The same move alone, in memory: what the move adds to the Load and Save.
void BM_QuarterMoveInMemory(benchmark::State& state) {
    TimeAfterLoad(state, [](StaticsStore& store) { MoveArea(store, QuarterMove); });
}

} // namespace

BENCHMARK(BM_PlainReadScriptAndCompact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportFullMapExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCompact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuarterMoveAndSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuarterMoveInMemory)->Unit(benchmark::kMillisecond);

} // namespace morvane::bench
BENCHMARK_MAIN();
