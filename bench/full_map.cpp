/*
 * Builds the benchmarks' map from a fixed seed, writes it once into a temporary folder, and
 * supplies the plain read and write baselines the timed tools are set beside. MakeFullMap gives
 * every block 10 to 19 random records and lays the blocks' ranges out in shuffled order.
 * FullMapOnDisk writes the two files on its first call and hands the same paths back afterwards,
 * and OutPath puts output files beside them.
 */
#include "full_map.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <numeric>
#include <random>
#include <unistd.h>
#include <vector>

#include "mapdata/atomic_file.h"
#include "mapdata/statics_format.h"

namespace morvane::bench {

FullMap MakeFullMap() {
    const MapGeometry firstMap;
    // One fixed seed drives the counts, the order and the record fields, so each run gets the same
    // map.
    std::mt19937 random(6144);
    std::vector<uint32_t> counts(firstMap.BlockCount());
    for (uint32_t& count : counts)
        count = 10 + random() % 10;
    std::vector<uint32_t> order(firstMap.BlockCount());
    std::iota(order.begin(), order.end(), 0u);
    std::shuffle(order.begin(), order.end(), random);

    FullMap map;
    map.Index.resize(firstMap.IndexFileSize());
    size_t total = 0;
    // The data file is sized exactly as the sum of every block's records, so the layout loop fills
    // it with no gap.
    for (uint32_t count : counts)
        total += count * RecordSize;
    map.Data.resize(total);
    size_t offset = 0;
    // Blocks come in shuffled order, so consecutive ranges in the data file belong to blocks far
    // apart in the index.
    for (uint32_t block : order) {
        uint8_t* entry = map.Index.data() + size_t{block} * IndexEntrySize;
        uint32_t length = static_cast<uint32_t>(counts[block] * RecordSize);
        StoreU32(entry, static_cast<uint32_t>(offset));
        StoreU32(entry + 4, length);
        StoreU32(entry + 8, 0);
        for (uint32_t i = 0; i < counts[block]; ++i) {
            // About one record in four gets a nonzero last field below 3000; the rest get 0.
            StaticRecord record{
                static_cast<uint16_t>(random() % 0x4000), static_cast<uint8_t>(random() % 8),
                static_cast<uint8_t>(random() % 8), static_cast<int8_t>(random() % 256 - 128),
                static_cast<uint16_t>(random() % 4 == 0 ? random() % 3000 : 0)};
            WriteRecord(record,
                        std::span<uint8_t, RecordSize>(map.Data.data() + offset, RecordSize));
            offset += RecordSize;
        }
    }
    return map;
}

const FullMapFiles& FullMapOnDisk() {
    // The static is built on the first call only, so the map is generated and written once per
    // process.
    static const FullMapFiles files = [] {
        std::filesystem::path folder = std::filesystem::temp_directory_path() / "morvane-bench";
        std::filesystem::create_directories(folder);
        FullMapFiles paths{(folder / "Staidx0.mul").string(), (folder / "Statics0.mul").string(),
                           folder.string()};
        FullMap map = MakeFullMap();
        WriteWholeFile(paths.Index, map.Index);
        WriteWholeFile(paths.Data, map.Data);
        return paths;
    }();
    return files;
}

std::string OutPath(const char* name) {
    return FullMapOnDisk().Directory + "/" + name;
}

std::string InMemoryPath(const char* name) {
    return std::string("/dev/shm/morvane-bench-") + name;
}

ByteBuffer PlainRead(const std::string& path) {
    int descriptor = ::open(path.c_str(), O_RDONLY);
    off_t size = ::lseek(descriptor, 0, SEEK_END);
    ::lseek(descriptor, 0, SEEK_SET);
    ByteBuffer bytes(static_cast<size_t>(size));
    size_t done = 0;
    // read may return fewer bytes than asked, so the loop repeats until the buffer is full.
    while (done < bytes.size())
        done += static_cast<size_t>(::read(descriptor, bytes.data() + done, bytes.size() - done));
    ::close(descriptor);
    return bytes;
}

void PlainWrite(const std::string& path, const ByteBuffer& bytes) {
    int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    size_t done = 0;
    while (done < bytes.size())
        done += static_cast<size_t>(::write(descriptor, bytes.data() + done, bytes.size() - done));
    ::fsync(descriptor);
    ::close(descriptor);
}

} // namespace morvane::bench
