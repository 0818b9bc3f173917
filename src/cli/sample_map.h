#pragma once
// A small but complete demonstration map: a few towns of blocks with walls,
// trees and decorations, one crowded block, empty blocks between them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "mapdata/byte_buffer.h"
#include "mapdata/map_geometry.h"

namespace morvane {

// The graphics the demonstration map places (item ID = graphic + 0x4000).
inline constexpr std::array<uint16_t, 8> SampleGraphics = {0x0006, 0x0007, 0x0008, 0x0CCA,
                                                           0x0CE3, 0x0E3D, 0x0FAF, 0x1F28};

// The crowded block's first cell: the editor starts here on the sample map.
inline constexpr uint32_t SampleStartX = 1496;
inline constexpr uint32_t SampleStartY = 1613;

struct SampleStatics {
    ByteBuffer Index;
    ByteBuffer Data;
};

// The demonstration map at the size of the given map (the first map's by
// default); on another size its towns and the crowded block lie at the same
// share of the map's width and height.
SampleStatics MakeSampleStatics(const MapGeometry& map = {});

// Where the crowded block lies on the sample of this map.
struct SamplePosition {
    uint32_t X;
    uint32_t Y;
};
SamplePosition SampleStartOn(const MapGeometry& map);

// Writes "Staidx0.mul" and "Statics0.mul" into the folder, or for a map number
// of the game client (0 to 5) "staidxN.mul" and "staticsN.mul" at that map's
// size, and returns their paths.
struct SamplePaths {
    std::string Index;
    std::string Data;
};
SamplePaths WriteSampleStatics(const std::string& directory,
                               std::optional<uint32_t> mapNumber = std::nullopt);

} // namespace morvane
