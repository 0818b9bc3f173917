// Load and Save of a full map, each beside a baseline that moves the same bytes
// with the same flushing, so the ratio can be read off one run.

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "full_map.h"
#include "mapdata/statics_store.h"

namespace morvane::bench {

namespace {

void BM_PlainReadBothFiles(benchmark::State& state) {
    const FullMapFiles& files = FullMapOnDisk();
    for (auto _ : state) {
        ByteBuffer index = PlainRead(files.Index);
        ByteBuffer data = PlainRead(files.Data);
        benchmark::DoNotOptimize(index.data());
        benchmark::DoNotOptimize(data.data());
    }
}

void BM_Load(benchmark::State& state) {
    const FullMapFiles& files = FullMapOnDisk();
    for (auto _ : state) {
        StaticsStore store;
        store.Load(files.Index, files.Data);
        benchmark::DoNotOptimize(store.DataImage().data());
    }
}

void BM_PlainWriteBothFilesWithFsync(benchmark::State& state) {
    const FullMapFiles& files = FullMapOnDisk();
    ByteBuffer index = PlainRead(files.Index);
    ByteBuffer data = PlainRead(files.Data);
    for (auto _ : state) {
        PlainWrite(files.Directory + "/plain-index.out", index);
        PlainWrite(files.Directory + "/plain-data.out", data);
    }
}

void BM_Save(benchmark::State& state) {
    const FullMapFiles& files = FullMapOnDisk();
    StaticsStore store;
    store.Load(files.Index, files.Data);
    for (auto _ : state)
        store.Save(files.Directory + "/saved-index.out", files.Directory + "/saved-data.out");
}

} // namespace

BENCHMARK(BM_PlainReadBothFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWriteBothFilesWithFsync)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

} // namespace morvane::bench

BENCHMARK_MAIN();
