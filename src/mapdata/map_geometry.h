#pragma once
// The size of a map and the block addressing that follows from it. Every map
// of the game client shares the statics layout; only width and height differ.
// A map of W × H cells has W/8 block columns and H/8 block rows, and the block
// of cell (x, y) is (x div 8) × (H/8) + (y div 8).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace morvane {

inline constexpr uint32_t BlockSize = 8;
inline constexpr size_t IndexEntrySize = 12;

struct MapGeometry {
    uint32_t Width = 6144;
    uint32_t Height = 4096;
    // The map's file number (staidxN.mul); Sphere scripts name maps other than 0.
    uint32_t MapNumber = 0;

    constexpr uint32_t BlockColumns() const { return Width / BlockSize; }
    constexpr uint32_t BlockRows() const { return Height / BlockSize; }
    constexpr uint32_t BlockCount() const { return BlockColumns() * BlockRows(); }
    constexpr size_t IndexFileSize() const { return size_t{BlockCount()} * IndexEntrySize; }

    // Positions are unsigned, so a negative typed value lands far outside the
    // map rather than below it.
    constexpr bool IsInside(uint32_t x, uint32_t y) const { return x < Width && y < Height; }
    constexpr uint32_t BlockNumber(uint32_t x, uint32_t y) const {
        return (x >> 3) * BlockRows() + (y >> 3);
    }
    constexpr uint32_t BlockColumnOf(uint32_t block) const { return block / BlockRows(); }
    constexpr uint32_t BlockRowOf(uint32_t block) const { return block % BlockRows(); }

    friend constexpr bool operator==(const MapGeometry&, const MapGeometry&) = default;
};

// What the user said about the map, beside the index file itself: a map
// number (--map, "MapNumber") and a size (--map-size, "MapWidth"/"MapHeight").
struct MapChoice {
    // Where the user says it, so that a refusal names what to give.
    enum class Source { CommandLine, SettingsFile };

    std::optional<uint32_t> MapNumber;
    std::optional<uint32_t> Width;
    std::optional<uint32_t> Height;
    Source From = Source::CommandLine;
};

// The map of the game client with this file number (0 to 5; maps 0 and 1 at
// the older clients' 6144 x 4096), if there is one.
std::optional<MapGeometry> GameClientMap(uint32_t number);

// The map number in an index file's name ("staidx3.mul", any letter case), if any.
std::optional<uint32_t> MapNumberInFileName(const std::string& indexPath);

// The geometry of the map whose index file is indexPath and indexSize bytes
// long. The number comes from the choice, else the file name, else 0; the size
// from the choice, else the known map sizes. Throws FileError with a message
// naming the file, its size and what is accepted when the size fits no map,
// when it fits two maps and the number picks neither, and when the chosen
// size is not whole blocks or does not match the file.
MapGeometry ResolveMapGeometry(const std::string& indexPath, uint64_t indexSize,
                               const MapChoice& choice = {});

// "X 0 to 6143, Y 0 to 4095": the cells of the map, for messages.
std::string MapBoundsText(const MapGeometry& map);
// "map 2 (2304 x 1600 cells, 57600 blocks)": the map that was recognised.
std::string MapDescription(const MapGeometry& map);

} // namespace morvane
