// Art decoding of a hostile picture whose 225 rows each point at the same
// million empty runs, beside a baseline that reads the picture's bytes once.
// The decoding should cost about what reading the bytes that can show costs,
// not a walk of every run.

#include <benchmark/benchmark.h>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "full_map.h"
#include "mapdata/atomic_file.h"
#include "preview/art_decoder.h"

namespace morvane::bench {

namespace {

constexpr uint16_t Rows = 225;
constexpr size_t EmptyRuns = 1'000'000;

void PutU16(ByteBuffer& bytes, uint16_t value) {
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

struct ArtFiles {
    std::string Index;
    std::string Data;
};

// Entry 0 is the hostile picture: every row starts at the same run data, a
// million runs that skip one pixel and draw none, then the row's end.
const ArtFiles& HostileArtOnDisk() {
    static const ArtFiles files = [] {
        const std::string directory =
            (std::filesystem::temp_directory_path() / "morvane-art-bench").string();
        std::filesystem::create_directories(directory);
        ByteBuffer data;
        PutU16(data, 1); // Header: run-length picture
        PutU16(data, 0);
        PutU16(data, 44); // Width
        PutU16(data, Rows);
        for (uint16_t row = 0; row < Rows; ++row)
            PutU16(data, 0);
        for (size_t run = 0; run < EmptyRuns; ++run) {
            PutU16(data, 1);
            PutU16(data, 0);
        }
        PutU16(data, 0);
        PutU16(data, 0);
        ByteBuffer index(12, 0);
        ArtFiles paths{directory + "/artidx.mul", directory + "/art.mul"};
        WriteWholeFile(paths.Index, index);
        WriteWholeFile(paths.Data, data);
        return paths;
    }();
    return files;
}

void BM_PlainReadHostilePicture(benchmark::State& state) {
    const ArtFiles& files = HostileArtOnDisk();
    for (auto _ : state) {
        ByteBuffer bytes = PlainRead(files.Data);
        benchmark::DoNotOptimize(bytes.data());
    }
}

void BM_DrawHostilePicture(benchmark::State& state) {
    const ArtFiles& files = HostileArtOnDisk();
    ArtCanvas canvas;
    for (auto _ : state) {
        const bool drawn = DrawArt(files.Data, files.Index, 0, canvas);
        benchmark::DoNotOptimize(drawn);
        benchmark::DoNotOptimize(canvas.Pixels.data());
    }
}

} // namespace

BENCHMARK(BM_PlainReadHostilePicture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawHostilePicture)->Unit(benchmark::kMillisecond);

} // namespace morvane::bench

BENCHMARK_MAIN();
