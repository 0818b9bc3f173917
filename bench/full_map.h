#pragma once
// A generated full map for the benchmarks: every block filled (10 to 19 items,
// about 5.7 million in all), the blocks' ranges lying in shuffled order in the
// data file, as in a file that has been edited for years.

#include <benchmark/benchmark.h>
#include <string>

#include "mapdata/byte_buffer.h"
#include "mapdata/statics_store.h"

namespace morvane::bench {

struct FullMap {
    ByteBuffer Index;
    ByteBuffer Data;
};

// The same map on every call and every machine.
FullMap MakeFullMap();

// Writes the map once into a folder under the temporary directory and returns
// the two paths (index, data); later calls reuse the files.
struct FullMapFiles {
    std::string Index;
    std::string Data;
    std::string Directory;
};
const FullMapFiles& FullMapOnDisk();

// A file of that name beside the full map (on disk), and one in memory (on
// the tmpfs of /dev/shm), for what a tool costs without the disk.
std::string OutPath(const char* name);
std::string InMemoryPath(const char* name);

// Times work(store) on a store that each iteration loads afresh from the full
// map's files, as a user's first edit after a Load; the Load is not timed.
template <class Work> void TimeAfterLoad(benchmark::State& state, Work&& work) {
    const FullMapFiles& files = FullMapOnDisk();
    for (auto _ : state) {
        state.PauseTiming();
        StaticsStore store;
        store.Load(files.Index, files.Data);
        state.ResumeTiming();
        work(store);
        benchmark::DoNotOptimize(store.DataImage().data());
    }
}

// Times work(store) on a copy of a store loaded once; the copy is not timed.
template <class Work> void TimeOnCopies(benchmark::State& state, Work&& work) {
    const FullMapFiles& files = FullMapOnDisk();
    StaticsStore loaded;
    loaded.Load(files.Index, files.Data);
    for (auto _ : state) {
        state.PauseTiming();
        StaticsStore store = loaded;
        state.ResumeTiming();
        work(store);
        benchmark::DoNotOptimize(store.DataImage().data());
    }
}

// Times the whole round a command makes: Load of the full map, work(store),
// and Save to two files beside it named after `name`.
template <class Work>
void TimeLoadWorkSave(benchmark::State& state, const std::string& name, Work&& work) {
    const FullMapFiles& files = FullMapOnDisk();
    const std::string index = OutPath((name + "-index.out").c_str());
    const std::string data = OutPath((name + "-data.out").c_str());
    for (auto _ : state) {
        StaticsStore store;
        store.Load(files.Index, files.Data);
        work(store);
        store.Save(index, data);
    }
}

// The baselines: a whole file read with plain read calls, and bytes written
// with plain write calls and one fsync.
ByteBuffer PlainRead(const std::string& path);
void PlainWrite(const std::string& path, const ByteBuffer& bytes);

} // namespace morvane::bench
