// The map overview of a full generated map (5.7 million items), beside Load of
// the same files (the whole picture is drawn on every core, so its wall time
// counts): the whole picture into memory, the block colours the map
// window draws first, and the work after a one-block Patch. The memory the map
// window keeps for the map is reported as counters.
//
// BM_ReadEveryRecordInBlockOrder is the floor of any drawing that takes the
// blocks in their index order: one byte of every record read, on every core,
// with the records fetched ahead, and nothing drawn.

#include <benchmark/benchmark.h>
#include <vector>

#include "full_map.h"
#include "mapdata/parallel_for.h"
#include "mapdata/statics_format.h"
#include "mapdata/statics_store.h"
#include "overview/item_colors.h"
#include "overview/overview_render.h"

namespace morvane::bench {

namespace {

// A radar colour file giving every item graphic a colour of its own.
ItemColors AllColors() {
    std::vector<uint8_t> file((RadarItemBase + 0x10000) * 2);
    for (size_t entry = 0; entry < file.size() / 2; ++entry)
        StoreU16(file.data() + entry * 2, static_cast<uint16_t>((entry * 2654435761u) >> 17));
    return ItemColors::FromRadarColors(file);
}

const StaticsStore& LoadedMap() {
    static const StaticsStore store = [] {
        StaticsStore loaded;
        loaded.Load(FullMapOnDisk().Index, FullMapOnDisk().Data);
        return loaded;
    }();
    return store;
}

// The same map once saved: Save writes the blocks in block order, as most maps
// on disk are, where the generated map scatters them over the data file.
const StaticsStore& SavedMap() {
    static const StaticsStore store = [] {
        const FullMapFiles& files = FullMapOnDisk();
        const std::string index = files.Directory + "/staidx0-saved.mul";
        const std::string data = files.Directory + "/statics0-saved.mul";
        LoadedMap().Save(index, data);
        StaticsStore loaded;
        loaded.Load(index, data);
        return loaded;
    }();
    return store;
}

void BM_LoadSameFiles(benchmark::State& state) {
    const FullMapFiles& files = FullMapOnDisk();
    for (auto _ : state) {
        StaticsStore store;
        store.Load(files.Index, files.Data);
        benchmark::DoNotOptimize(store.DataImage().data());
    }
}

void BM_ReadEveryRecordInBlockOrder(benchmark::State& state) {
    const StaticsStore& store = LoadedMap();
    const StaticsView statics = ViewOf(store);
    const uint32_t blocks = statics.Map.BlockCount();
    const unsigned threads = ThreadsFor(blocks, 1);
    // The best distance ahead found on this machine; the drawing's own is
    // smaller, as more of its time goes to work between the reads.
    constexpr uint32_t Ahead = 16;
    std::vector<uint64_t> sums(threads);
    for (auto _ : state) {
        ParallelFor(threads, threads, [&](size_t part) {
            const auto first = static_cast<uint32_t>(uint64_t{blocks} * part / threads);
            const auto last = static_cast<uint32_t>(uint64_t{blocks} * (part + 1) / threads);
            uint64_t sum = 0;
            for (uint32_t block = first; block < last; ++block) {
                if (block + Ahead < last)
                    PrefetchBlockRecords(statics.Index, statics.Data, block + Ahead);
                const std::span<const uint8_t> bytes = store.BlockBytes(block);
                for (size_t at = 0; at < bytes.size(); at += RecordSize)
                    sum += bytes[at];
            }
            sums[part] = sum;
        });
        benchmark::DoNotOptimize(sums.data());
    }
}

void RenderWholeMap(benchmark::State& state, const StaticsStore& store) {
    const StaticsView statics = ViewOf(store);
    ItemColors colors = AllColors();
    const CellArea whole = WholeMap(statics.Map);
    std::vector<uint16_t> pixels(whole.CellCount());
    for (auto _ : state) {
        RenderArea(statics, colors, whole, pixels);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["cells"] = static_cast<double>(whole.CellCount());
}

void BM_RenderFullMap(benchmark::State& state) {
    RenderWholeMap(state, LoadedMap());
}

void BM_RenderFullMapSaved(benchmark::State& state) {
    RenderWholeMap(state, SavedMap());
}

void BM_BlockColorsFullMap(benchmark::State& state) {
    const StaticsView statics = ViewOf(LoadedMap());
    ItemColors colors = AllColors();
    const std::atomic<bool> stop = false;
    std::optional<std::vector<uint16_t>> blocks;
    for (auto _ : state) {
        blocks = RenderBlockColors(statics, colors, stop);
        benchmark::DoNotOptimize(blocks->data());
    }
    // What the map window keeps for the map beside the statics: one colour per
    // block and the colour table (its screen image is the size of the screen).
    const double cells = static_cast<double>(statics.Map.Width) * statics.Map.Height;
    const double kept =
        static_cast<double>(blocks->size() * sizeof(uint16_t) + colors.MemoryBytes());
    state.counters["kept_bytes"] = kept;
    state.counters["kept_bytes_per_cell"] = kept / cells;
}

// After a Patch of one block: its colour from afar and its 64 cells close up.
void BM_RedrawOneBlock(benchmark::State& state) {
    const StaticsView statics = ViewOf(LoadedMap());
    ItemColors colors = AllColors();
    const uint32_t block = statics.Map.BlockNumber(1496, 1613);
    const CellArea cells{1496, 1608, 1503, 1615};
    std::vector<uint16_t> pixels(cells.CellCount());
    for (auto _ : state) {
        benchmark::DoNotOptimize(BlockColor(statics, colors, block));
        RenderArea(statics, colors, cells, pixels);
        benchmark::DoNotOptimize(pixels.data());
    }
}

} // namespace

BENCHMARK(BM_LoadSameFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEveryRecordInBlockOrder)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderFullMap)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderFullMapSaved)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BlockColorsFullMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawOneBlock)->Unit(benchmark::kMicrosecond);

} // namespace morvane::bench

BENCHMARK_MAIN();
