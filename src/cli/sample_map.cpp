/*
 * Builds a repeatable sample pair of statics files for any map size. Towns of randomly filled
 * blocks are scaled from first-map places, and a crowded walled yard sits at the start position.
 * The result is laid out as one index entry per block plus a data file of records. SampleRandom
 * starts from the same seed each time and the order of its calls fixes every value, so adding,
 * removing or moving a Next call changes everything drawn after it. WriteSampleStatics picks the
 * geometry and file names from the optional map number.
 */
#include "cli/sample_map.h"

#include <filesystem>
#include <vector>

#include "mapdata/atomic_file.h"
#include "mapdata/statics_format.h"

namespace morvane {

namespace {

// A fixed linear congruential generator: the sample is the same on every machine.
class SampleRandom {
public:
    // A 64-bit multiply-add wrapping mod 2^64; the high bits from >> 33 are reduced modulo below,
    // which must be at least 1.
    uint32_t Next(uint32_t below) {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>((state_ >> 33) % below);
    }

private:
    uint64_t state_ = 20261215;
};

struct Town {
    uint32_t FirstX, FirstY; // first cell
    uint32_t Columns, Rows;  // size in blocks
};

// Places and sizes on the first map; Scaled moves them onto smaller or larger maps.
constexpr Town Towns[] = {
    {1448, 1568, 12, 12}, {2496, 488, 10, 8},   {3696, 2200, 8, 10},
    {600, 3000, 9, 9},    {5000, 1000, 10, 10},
};

void AppendRecord(ByteBuffer& data, const StaticRecord& record) {
    size_t at = data.size();
    data.resize(at + RecordSize);
    WriteRecord(record, std::span<uint8_t, RecordSize>(data.data() + at, RecordSize));
}

// A place on the first map, moved to the same share of this map's width or
// height, in whole blocks: the first map's places stay where they are.
uint32_t Scaled(uint32_t cell, uint32_t size, uint32_t firstMapSize) {
    // Works in whole blocks, so a map twice as wide puts block b at block 2b, and the first map
    // keeps b. The cell's offset inside its block is kept. The 64-bit product avoids overflow
    // before the division.
    const uint64_t block =
        uint64_t{cell / BlockSize} * (size / BlockSize) / (firstMapSize / BlockSize);
    return static_cast<uint32_t>(block) * BlockSize + cell % BlockSize;
}

} // namespace

SamplePosition SampleStartOn(const MapGeometry& map) {
    const MapGeometry firstMap;
    return {Scaled(SampleStartX, map.Width, firstMap.Width),
            Scaled(SampleStartY, map.Height, firstMap.Height)};
}

SampleStatics MakeSampleStatics(const MapGeometry& map) {
    const MapGeometry firstMap;
    SampleRandom random;
    std::vector<std::vector<StaticRecord>> blocks(map.BlockCount());
    for (const Town& town : Towns) {
        const uint32_t firstX = Scaled(town.FirstX, map.Width, firstMap.Width);
        const uint32_t firstY = Scaled(town.FirstY, map.Height, firstMap.Height);
        for (uint32_t column = 0; column < town.Columns; ++column) {
            for (uint32_t row = 0; row < town.Rows; ++row) {
                const uint32_t x = firstX + column * BlockSize;
                const uint32_t y = firstY + row * BlockSize;
                // Tested per block, so a town at the edge of a smaller map keeps the blocks that
                // fit.
                if (!map.IsInside(x, y))
                    continue; // a town at the edge of a small map
                uint32_t block = map.BlockNumber(x, y);
                // One block in five is skipped. The draw comes after the map test, so blocks
                // outside the map draw nothing.
                if (random.Next(5) == 0)
                    continue; // leave some blocks of every town empty
                // 1 to 24 records per block, Z from -5 to 34; one record in four gets a colour
                // from 0 to 999.
                uint32_t count = 1 + random.Next(24);
                for (uint32_t i = 0; i < count; ++i) {
                    StaticRecord record;
                    record.Graphic = SampleGraphics[random.Next(SampleGraphics.size())];
                    record.CellX = static_cast<uint8_t>(random.Next(8));
                    record.CellY = static_cast<uint8_t>(random.Next(8));
                    record.Z = static_cast<int8_t>(static_cast<int>(random.Next(40)) - 5);
                    record.Color =
                        random.Next(4) == 0 ? static_cast<uint16_t>(random.Next(1000)) : 0;
                    blocks[block].push_back(record);
                }
            }
        }
    }
    // One crowded block where the editor starts: a walled yard full of things.
    const SamplePosition start = SampleStartOn(map);
    auto& crowded = blocks[map.BlockNumber(start.X, start.Y)];
    // The town records drawn for this block are dropped, but their draws still count, so later
    // values stay the same.
    crowded.clear();
    // Eight steps on each of four edge lines, at cells 0 and 7: 32 wall records.
    for (uint8_t i = 0; i < 8; ++i) {
        crowded.push_back({0x0006, i, 0, 0, 0});
        crowded.push_back({0x0007, i, 7, 0, 0});
        crowded.push_back({0x0008, 0, i, 0, 0});
        crowded.push_back({0x0008, 7, i, 0, 0});
    }
    // Cells 1 to 6 keep the 150 items off the walls. The graphics come from SampleGraphics[3] to
    // [7], so that list needs at least eight entries. Z is 0 to 19, and one item in three gets
    // colour 1153.
    for (uint32_t i = 0; i < 150; ++i)
        crowded.push_back(
            {SampleGraphics[3 + random.Next(5)], static_cast<uint8_t>(1 + random.Next(6)),
             static_cast<uint8_t>(1 + random.Next(6)), static_cast<int8_t>(random.Next(20)),
             static_cast<uint16_t>(random.Next(3) == 0 ? 1153 : 0)});

    SampleStatics sample;
    sample.Index.resize(map.IndexFileSize());
    for (uint32_t block = 0; block < map.BlockCount(); ++block) {
        // Each entry has three 32-bit words: data offset, length in bytes, and a third word
        // written as 0. An empty block has NoValue in both of the first two.
        uint8_t* entry = sample.Index.data() + size_t{block} * IndexEntrySize;
        if (blocks[block].empty()) {
            StoreU32(entry, NoValue);
            StoreU32(entry + 4, NoValue);
        } else {
            // The offset is the data size before appending, so the records follow block order
            // without gaps. Five records take 5 * RecordSize bytes.
            StoreU32(entry, static_cast<uint32_t>(sample.Data.size()));
            StoreU32(entry + 4, static_cast<uint32_t>(blocks[block].size() * RecordSize));
            for (const StaticRecord& record : blocks[block])
                AppendRecord(sample.Data, record);
        }
        StoreU32(entry + 8, 0);
    }
    return sample;
}

// Without a number: the default geometry and Staidx0.mul / Statics0.mul. With one: GameClientMap's
// geometry, where value() throws std::bad_optional_access for a number it does not know, and
// lowercase names such as staidx3.mul.
SamplePaths WriteSampleStatics(const std::string& directory, std::optional<uint32_t> mapNumber) {
    std::filesystem::path folder(directory);
    SamplePaths paths{(folder / "Staidx0.mul").string(), (folder / "Statics0.mul").string()};
    MapGeometry map;
    if (mapNumber) {
        map = GameClientMap(*mapNumber).value();
        const std::string number = std::to_string(*mapNumber);
        paths = {(folder / ("staidx" + number + ".mul")).string(),
                 (folder / ("statics" + number + ".mul")).string()};
    }
    SampleStatics sample = MakeSampleStatics(map);
    // The index is written before the data file.
    WriteWholeFile(paths.Index, sample.Index);
    WriteWholeFile(paths.Data, sample.Data);
    return paths;
}

} // namespace morvane
