// Load and Save of a full map, each beside a baseline that moves the same bytes
// with the same flushing, so the ratio can be read off one run.

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "full_map.h"
#include "mapdata/disk_steps.h"
#include "mapdata/pair_lock.h"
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

// The commit's own costs, on a pair small enough that the data hardly counts:
// a Save of it (temporaries, old-version links, commit record, folder
// flushes, lock) beside the same bytes written plainly with one fsync each.
const MapChoice SmallMap{std::nullopt, 64, 64};

StaticsStore SmallStore() {
    ByteBuffer index(SmallMap.Width.value() / 8 * (SmallMap.Height.value() / 8) * IndexEntrySize);
    for (size_t at = 0; at < index.size(); at += IndexEntrySize) {
        StoreU32(index.data() + at, 0);
        StoreU32(index.data() + at + 4, 7 * 10);
        StoreU32(index.data() + at + 8, 0);
    }
    ByteBuffer data(7 * 10, 1);
    StaticsStore store;
    store.Assign(std::move(index), std::move(data), "small", SmallMap);
    return store;
}

void BM_SmallPairPlainWriteWithFsync(benchmark::State& state) {
    const FullMapFiles& files = FullMapOnDisk();
    const StaticsStore store = SmallStore();
    ByteBuffer index(store.IndexImage().begin(), store.IndexImage().end());
    ByteBuffer data(64 * 70, 1);
    for (auto _ : state) {
        PlainWrite(files.Directory + "/small-plain-index.out", index);
        PlainWrite(files.Directory + "/small-plain-data.out", data);
    }
}

void BM_SmallPairSave(benchmark::State& state) {
    const FullMapFiles& files = FullMapOnDisk();
    const StaticsStore store = SmallStore();
    for (auto _ : state)
        store.Save(files.Directory + "/small-index.out", files.Directory + "/small-data.out");
}

// Taking and releasing the pair lock alone.
void BM_PairLock(benchmark::State& state) {
    const FullMapFiles& files = FullMapOnDisk();
    for (auto _ : state)
        PairLock lock(files.Directory + "/small-index.out", LockMode::Exclusive);
}

// Flushing the folder alone, as the commit does two to three times.
void BM_FolderFlush(benchmark::State& state) {
    const FullMapFiles& files = FullMapOnDisk();
    for (auto _ : state)
        disk::SyncFolder(files.Directory);
}

} // namespace

BENCHMARK(BM_SmallPairPlainWriteWithFsync)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallPairSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PairLock)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FolderFlush)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadBothFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWriteBothFilesWithFsync)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

} // namespace morvane::bench

BENCHMARK_MAIN();
