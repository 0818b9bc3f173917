// The area tools on a full map, each beside a baseline in the same run:
// - a full-map export (Load, scan, script) beside reading the two files and
//   writing as many bytes as the script holds in plain 1 MiB writes;
// - a quarter-map clean and Save (Load, erase, Save) beside a plain compact
//   (Load, Save) of the same files;
// - in memory, on a loaded store: a quarter-map and a whole-map clean, an
//   export with erase, a Patch of many single blocks, and the undo of a
//   whole-map clean beside the clean itself.

#include <algorithm>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include "areatools/area_erase.h"
#include "areatools/area_export.h"
#include "full_map.h"
#include "mainwindow/block_listing.h"
#include "mapdata/statics_store.h"

namespace morvane::bench {

namespace {

const AreaBounds WholeMap = AreaBounds::FromIntegers(0, 6143, 0, 4095);
const AreaBounds QuarterMap = AreaBounds::FromIntegers(0, 3071, 0, 2047);

// The size of the full-map script, measured once.
size_t ScriptSize() {
    static const size_t size = [] {
        StaticsStore store;
        store.Load(FullMapOnDisk().Index, FullMapOnDisk().Data);
        ExportArea(store, OutPath("area-size.scp"), {WholeMap, {}, LineEnding::CRLF, false});
        return static_cast<size_t>(std::filesystem::file_size(OutPath("area-size.scp")));
    }();
    return size;
}

void BM_PlainReadAndWriteScriptBytes(benchmark::State& state) {
    const FullMapFiles& files = FullMapOnDisk();
    const size_t total = ScriptSize();
    ByteBuffer chunk(size_t{1} << 20, 'x');
    for (auto _ : state) {
        ByteBuffer index = PlainRead(files.Index);
        ByteBuffer data = PlainRead(files.Data);
        benchmark::DoNotOptimize(index.data());
        benchmark::DoNotOptimize(data.data());
        int descriptor =
            ::open(OutPath("area-plain.scp").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (size_t done = 0; done < total;) {
            size_t size = std::min(chunk.size(), total - done);
            done += static_cast<size_t>(::write(descriptor, chunk.data(), size));
        }
        ::close(descriptor);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total));
}

void BM_ExportFullMap(benchmark::State& state) {
    const FullMapFiles& files = FullMapOnDisk();
    size_t items = 0;
    for (auto _ : state) {
        StaticsStore store;
        store.Load(files.Index, files.Data);
        AreaExportResult result =
            ExportArea(store, OutPath("area-export.scp"), {WholeMap, {}, LineEnding::CRLF, false});
        items = result.Written;
    }
    state.counters["items"] = static_cast<double>(items);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ScriptSize()));
}

// The scan and the formatting alone: a store loaded once, the script written
// to memory.
void BM_ExportFullMapInMemory(benchmark::State& state) {
    const FullMapFiles& files = FullMapOnDisk();
    StaticsStore store;
    store.Load(files.Index, files.Data);
    const std::string script = InMemoryPath("export.scp");
    for (auto _ : state)
        if (ExportArea(store, script, {WholeMap, {}, LineEnding::CRLF, false}).Status !=
            AreaExportStatus::Written)
            state.SkipWithError("the export failed");
    std::filesystem::remove(script);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ScriptSize()));
}

void BM_PlainCompact(benchmark::State& state) {
    TimeLoadWorkSave(state, "area-compact", [](StaticsStore&) {});
}

void BM_QuarterCleanAndSave(benchmark::State& state) {
    size_t erased = 0;
    TimeLoadWorkSave(state, "area-clean",
                     [&](StaticsStore& store) { erased = EraseArea(store, QuarterMap); });
    state.counters["erased"] = static_cast<double>(erased);
}

// The erase alone, on a store loaded once per batch of iterations.
void BM_QuarterEraseInMemory(benchmark::State& state) {
    TimeOnCopies(state, [](StaticsStore& store) { EraseArea(store, QuarterMap); });
}

// The same erase right after a Load from the files, as a user makes it.
void BM_QuarterEraseAfterLoad(benchmark::State& state) {
    TimeAfterLoad(state, [](StaticsStore& store) { EraseArea(store, QuarterMap); });
}

// The first edit after a Load: one block's Patch, which first works out which
// blocks share their ranges.
void BM_FirstPatchAfterLoad(benchmark::State& state) {
    const RecordRewriter dropFirst = [](size_t i, const StaticRecord& record) {
        return i == 0 ? std::nullopt : std::optional<StaticRecord>(record);
    };
    TimeAfterLoad(state, [&](StaticsStore& store) { store.RewriteBlock(95945, dropFirst); });
}

// The whole map cleaned: every block emptied.
void BM_WholeEraseInMemory(benchmark::State& state) {
    TimeOnCopies(state, [](StaticsStore& store) { EraseArea(store, WholeMap); });
}

// The undo of the whole-map clean, and what its step holds.
void BM_UndoWholeErase(benchmark::State& state) {
    const FullMapFiles& files = FullMapOnDisk();
    StaticsStore loaded;
    loaded.Load(files.Index, files.Data);
    size_t journal = 0;
    for (auto _ : state) {
        state.PauseTiming();
        StaticsStore store = loaded;
        EraseArea(store, WholeMap);
        journal = store.JournalFootprint();
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.Undo());
    }
    state.counters["journal_bytes"] = static_cast<double>(journal);
}

// The export's erase option, the script thrown away.
void BM_QuarterExportWithEraseInMemory(benchmark::State& state) {
    const std::string script = InMemoryPath("quarter.scp");
    size_t erased = 0;
    TimeOnCopies(state, [&](StaticsStore& store) {
        const AreaExportResult result =
            ExportArea(store, script, {QuarterMap, {}, LineEnding::CRLF, true});
        if (result.Status != AreaExportStatus::Written)
            state.SkipWithError("the export failed");
        erased = result.Erased;
    });
    std::filesystem::remove(script);
    state.counters["erased"] = static_cast<double>(erased);
}

// Patch as the editor makes it, one block at a time: every fourth record
// dropped and the others' colour changed, over a column of 512 blocks per
// iteration, each rewrite its own step. The history grows with every step;
// with a journal budget of state.range(0) MiB (when not 0) it stays at that
// size, the oldest steps dropped and their memory used again. With `search`,
// each block is first listed as Search lists it for the grid (the log lines
// and one row per item), and listed again after the rewrite, as the Patch
// click ends: the Patch works on the block the last Search listed.
void TimePatches(benchmark::State& state, bool search) {
    const FullMapFiles& files = FullMapOnDisk();
    StaticsStore store;
    store.Load(files.Index, files.Data);
    if (state.range(0) > 0)
        store.SetJournalBudget(static_cast<size_t>(state.range(0)) << 20);
    const uint32_t rows = store.Geometry().BlockRows();
    uint32_t block = 0;
    uint16_t colour = 0;
    const auto patch = [&](size_t i, const StaticRecord& record) -> std::optional<StaticRecord> {
        if (i % 4 == 3)
            return std::nullopt;
        StaticRecord changed = record;
        changed.Color = colour;
        return changed;
    };
    const auto list = [&] {
        const BlockListing listing = ListBlock(store, static_cast<int32_t>(block / rows * 8),
                                               static_cast<int32_t>(block % rows * 8));
        benchmark::DoNotOptimize(listing.Items.data());
    };
    for (auto _ : state) {
        ++colour;
        for (int n = 0; n < 512; ++n) {
            if (search)
                list();
            benchmark::DoNotOptimize(store.RewriteBlock(block, patch));
            if (search)
                list();
            block = (block + 769) % store.Geometry().BlockCount();
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 512));
}

void BM_PatchSingleBlocks(benchmark::State& state) {
    TimePatches(state, false);
}

void BM_SearchThenPatchSingleBlocks(benchmark::State& state) {
    TimePatches(state, true);
}

} // namespace

BENCHMARK(BM_PlainReadAndWriteScriptBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportFullMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportFullMapInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCompact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuarterCleanAndSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuarterEraseInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuarterEraseAfterLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPatchAfterLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeEraseInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoWholeErase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuarterExportWithEraseInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PatchSingleBlocks)->Arg(0)->Arg(16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchThenPatchSingleBlocks)->Arg(0)->Arg(16)->Unit(benchmark::kMicrosecond);

} // namespace morvane::bench
BENCHMARK_MAIN();
